/*
 * Turns loaded schema entries into launch argument texts and checks the results for both kinds,
 * shared and personal. A test loads a small JSON document, sets or keeps the entries' choices,
 * then composes, applies or clears one kind and reads the globals that receive the text. Those
 * globals (the schema, the lobby fields, the personal text and the editor state) outlive a test,
 * so they are emptied around each one. The last test walks the same path with a schema from the
 * examples folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "args/args_state.h"
#include "ui/screens/args_editor.h"
#include "lobby/player_table.h"
#include "schema_test_support.h"

namespace {

struct ArgsCompose : ::testing::Test {
  void SetUp() override { reset_all(); }
  void TearDown() override { reset_all(); }
  // Static and separate from SetUp so that the table loops can also call it between their cases;
  // otherwise one case's schema and texts would leak into the next.
  static void reset_all() {
    reset_schema_state();
    g_lobby.shared_args[0] = '\0';
    g_lobby.game_mode[0] = '\0';
    g_lobby.hosting = 0;
    personal_args[0] = '\0';
    args_editor_reset();
  }
};

struct ComposeCase {
  const char* name;
  const char* entries;  // the members of the "entries" array
  // 0 composes the shared entries, 1 the personal ones, whose type is "client" in any letter case.
  int personal;
  // Capacity in bytes with the terminator included: 7 leaves room for the six characters "-abc -",
  // and 1 for the terminator alone.
  int size;
  const char* expected;
};

// The buffer is one byte longer than the size passed on and filled with '#'. The result is read up
// to the first NUL, so a text that was not terminated within its size would show '#' characters
// and fail the comparison.
std::string compose(int personal, int size) {
  std::string out(size_t(size) + 1, '#');
  compose_args(&out[0], size, personal);
  return std::string(out.c_str());
}

}  // namespace

// Separators go between written entries, not between schema entries: an unticked first entry
// leaves no leading space. A text value follows its prefix after one space, or directly with
// concat, and a prefix that already ends in a space gets no second one.
TEST_F(ArgsCompose, CompositionTable) {
  const ComposeCase cases[] = {
      {"ticked switch alone", R"({"prefix":"-m","default":true},{"prefix":"-x"})", 0, 64, "-m"},
      {"two ticked switches", R"({"prefix":"-a","default":1},{"prefix":"-b","default":"1"})", 0, 64,
       "-a -b"},
      {"text with empty value adds nothing", R"({"prefix":"-skill","kind":"text"})", 0, 64, ""},
      {"text value after a space", R"({"prefix":"-skill","kind":"text","default":3})", 0, 64,
       "-skill 3"},
      {"concat", R"({"prefix":"/m","kind":"text","default":"2","concat":true})", 0, 64, "/m2"},
      {"prefix with trailing space",
       R"({"prefix":"-x ","kind":"text","default":"3"},{"prefix":"-y ","kind":"text","default":"4","concat":1})",
       0, 64, "-x 3 -y 4"},
      {"spaces inside a prefix stay", R"({"prefix":"-a  b","default":true})", 0, 64, "-a  b"},
      {"bitfield switch is a plain switch", R"({"prefix":"-f","bitfield":true,"default":true})", 0, 64,
       "-f"},
      {"bitfield text gives the number",
       R"({"prefix":"-r","kind":"text","bitfield":1,"default":"5","options":[{"value":"1"}]})", 0, 64,
       "-r 5"},
      {"shared skips personal",
       R"({"prefix":"-p","type":"CLIENT","default":true},{"prefix":"-s","type":"host","default":true})",
       0, 64, "-s"},
      {"personal skips shared",
       R"({"prefix":"-p","type":"Client","default":true},{"prefix":"-s","type":"all","default":true})",
       1, 64, "-p"},
      {"no leading space after an unticked first entry",
       R"({"prefix":"-a"},{"prefix":"-b","default":true})", 0, 64, "-b"},
      {"cut at the buffer size", R"({"prefix":"-abc","default":true},{"prefix":"-def","default":true})",
       0, 7, "-abc -"},
      {"buffer of one byte", R"({"prefix":"-abc","default":true})", 0, 1, ""},
  };
  for (const ComposeCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_all();
    ASSERT_EQ(load_doc(std::string("{\"entries\":[") + c.entries + "]}"), 1);
    EXPECT_EQ(compose(c.personal, c.size), c.expected);
  }
}

TEST_F(ArgsCompose, ApplyFillsTheArgumentTextsUpToTheirSizes) {
  std::string list;
  const std::string value(127, 'v');
  // Odd entries are personal and even ones shared, 64 of each. The comma after the last entry is
  // harmless because the reader accepts one before the closing bracket.
  for (int i = 0; i < 128; ++i) {
    list += std::string("{\"prefix\":\"-e\",\"kind\":\"text\",\"type\":\"") +
            (i % 2 ? "client" : "all") + "\",\"default\":\"" + value + "\"},";
  }
  ASSERT_EQ(load_doc("{\"entries\":[" + list + "]}"), 1);
  // This schema has no game_mode entry, so the old text shows which call touches the mode:
  // applying the personal kind leaves it, applying the shared kind empties it.
  std::strcpy(g_lobby.game_mode, "old");
  apply_args(1);
  EXPECT_EQ(std::strlen(personal_args), sizeof personal_args - 1);
  EXPECT_STREQ(g_status_line, "USER CONFIG applied to your personal launch args");
  EXPECT_STREQ(g_lobby.shared_args, "");
  EXPECT_STREQ(g_lobby.game_mode, "old");
  apply_args(0);
  // 64 entries of 3 + 127 characters with 63 separators.
  EXPECT_EQ(std::strlen(g_lobby.shared_args), 64u * 130u + 63u);
  // 134 characters cover the first entry (3 + 127) and the four characters " -e " that follow it.
  EXPECT_EQ(std::string(g_lobby.shared_args).substr(0, 134), "-e " + value + " -e ");
  EXPECT_STREQ(g_lobby.game_mode, "");
  EXPECT_STREQ(g_status_line, "JSON args applied to EXTRA -net ARGS field");
}

// The mode comes from the first entry whose id is game_mode in any letter case. Its value is
// looked up among the options and replaced by the label of the first match; with no match the
// value itself is shown, so "ctf" stays "ctf" beside an option "CTF".
TEST_F(ArgsCompose, GameModeFromTheGameModeEntry) {
  struct {
    const char* name;
    const char* entry;
    const char* expected;
  } cases[] = {
      {"option label", R"({"id":"GAME_MODE","prefix":"-c","kind":"text","default":"2","options":[{"value":"1","label":"DM"},{"value":"2","label":"Coop"}]})",
       "Coop"},
      {"first matching option even with an empty label", R"({"id":"game_mode","prefix":"-c","kind":"text","default":"2","options":[{"value":"2"},{"value":"2","label":"Coop"}]})",
       ""},
      {"options compared with case", R"({"id":"game_mode","prefix":"-c","kind":"text","default":"ctf","options":[{"value":"CTF","label":"Flags"}]})",
       "ctf"},
      {"value without options", R"({"id":"game_mode","prefix":"-c","kind":"text","default":7})", "7"},
      {"empty value", R"({"id":"game_mode","prefix":"-c","kind":"text"})", ""},
      {"long label cut to 63",
       R"({"id":"game_mode","prefix":"-c","kind":"text","default":"1","options":[{"value":"1","label":"0123456789012345678901234567890123456789012345678901234567890123456789"}]})",
       "012345678901234567890123456789012345678901234567890123456789012"},
      {"other ids are passed over", R"({"id":"mode","prefix":"-c","kind":"text","default":"1"})",
       "second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_all();
    // Left over on purpose: the cases that expect an empty mode pass only if the update really
    // overwrites the old text.
    std::strcpy(g_lobby.game_mode, "stale");
    // The tested entry sits between one without an id and a second game_mode entry, so "second"
    // appears only when the tested entry was passed over.
    ASSERT_EQ(load_doc(std::string("{\"entries\":[{\"prefix\":\"-z\"},") + c.entry +
                       R"(,{"id":"game_mode","prefix":"-q","kind":"text","default":"second"}]})"),
              1);
    update_game_mode();
    EXPECT_STREQ(g_lobby.game_mode, c.expected);
  }
}

TEST_F(ArgsCompose, ClearParamsEmptiesOneKind) {
  // Entries 0 and 1 are shared, 2 and 3 personal, with a switch and a text in each pair.
  const char* doc =
      R"({"entries":[{"prefix":"-s","default":true},{"prefix":"-t","kind":"text","default":"5"},)"
      R"({"prefix":"-p","type":"client","default":true},{"prefix":"-q","type":"client","kind":"text","default":"9"}]})";
  ASSERT_EQ(load_doc(doc), 1);
  apply_args(1);
  apply_args(0);
  // Set after apply_args(0), which would have emptied it for a schema without a game_mode entry.
  std::strcpy(g_lobby.game_mode, "Coop");
  g_lobby.hosting = 1;
  clear_params(0);
  EXPECT_STREQ(g_lobby.shared_args, "");
  EXPECT_STREQ(g_lobby.game_mode, "");
  EXPECT_STREQ(personal_args, "-p -q 9");
  // The choices must go along with the composed text, or the next apply would bring the cleared
  // arguments back.
  EXPECT_EQ(g_args_schema.entries[0].enabled, 0);
  EXPECT_STREQ(g_args_schema.entries[1].value, "");
  EXPECT_EQ(g_args_schema.entries[2].enabled, 1);

  // The shared choices are already empty here, so composing them again would give an empty text.
  // That "-kept" survives shows that clearing the personal kind does not touch the shared text at
  // all.
  std::strcpy(g_lobby.shared_args, "-kept");
  clear_params(1);
  EXPECT_STREQ(personal_args, "");
  EXPECT_STREQ(g_lobby.shared_args, "-kept");
  EXPECT_EQ(g_args_schema.entries[2].enabled, 0);
  EXPECT_STREQ(g_args_schema.entries[3].value, "");
}

TEST_F(ArgsCompose, ReloadResetsChoicesButKeepsComposedTexts) {
  const std::string doc = R"({"entries":[{"prefix":"-m"},{"prefix":"-u","type":"client","kind":"text"}]})";
  ASSERT_EQ(load_doc(doc), 1);
  // The document gives no defaults, so these hand-made choices can be told apart from what a
  // reload sets.
  g_args_schema.entries[0].enabled = 1;
  std::strcpy(g_args_schema.entries[1].value, "123");
  apply_args(0);
  apply_args(1);
  // Loading again rebuilds the entries from their defaults, while the two composed texts stay
  // until the next apply or clear.
  ASSERT_EQ(load_doc(doc), 1);
  EXPECT_EQ(g_args_schema.entries[0].enabled, 0);
  EXPECT_STREQ(g_args_schema.entries[1].value, "");
  EXPECT_STREQ(g_lobby.shared_args, "-m");
  EXPECT_STREQ(personal_args, "-u 123");
}

TEST_F(ArgsCompose, OpenEditorResetsScroll) {
  open_args_editor(0);
  // A negative wheel amount raises the scroll offset: -5 takes it from 0 to 5.
  args_editor_wheel(-5);
  ASSERT_EQ(args_editor_scroll(), 5);
  open_args_editor(1);
  EXPECT_TRUE(args_editor_open());
  EXPECT_EQ(args_editor_personal(), 1);
  EXPECT_EQ(args_editor_scroll(), 0);
  open_args_editor(0);
  EXPECT_EQ(args_editor_personal(), 0);
}

TEST_F(ArgsCompose, ExampleSchemaForTheClassicGame) {
  const std::string path = std::string(TALVEX_SOURCE_DIR) + "/examples/duke3d_args.json";
  ASSERT_EQ(schema_load(path.c_str()), 1);
  EXPECT_STREQ(g_status_line, "JSON: loaded 14 args from schema");
  EXPECT_STREQ(g_args_schema.title, "Duke Nukem 3D");
  EXPECT_TRUE(schema_has_custom_title());
  // The order matters: the checks below address entries by index, such as 3 for game_mode and 13
  // for weapon_order.
  const char* ids[] = {"volume",        "level",         "skill",      "game_mode",
                       "no_monsters",   "respawn_monsters", "respawn_items", "respawn_inventory",
                       "con_file",      "no_sound",      "no_music",   "record",
                       "coords",        "weapon_order"};
  for (int i = 0; i < 14; ++i) EXPECT_STREQ(g_args_schema.entries[i].id, ids[i]);
  EXPECT_EQ(g_args_schema.entries[0].option_count, 4);
  EXPECT_EQ(g_args_schema.entries[3].option_count, 3);

  // Only the four entries with a default value contribute; unticked switches and empty texts add
  // nothing, which leaves the personal text empty.
  EXPECT_EQ(compose(0, 256), "-v1 -l1 -s2 -c1");
  EXPECT_EQ(compose(1, 256), "");
  update_game_mode();
  EXPECT_STREQ(g_lobby.game_mode, "DukeMatch (spawn)");

  std::strcpy(g_args_schema.entries[3].value, "2");
  g_args_schema.entries[4].enabled = 1;
  g_args_schema.entries[6].enabled = 1;
  g_args_schema.entries[9].enabled = 1;
  std::strcpy(g_args_schema.entries[13].value, "1234567890");
  // Applying the shared kind also refreshes the game mode, so changing entry 3 from 1 to 2 gives
  // both "-c2" and "Cooperative" without a call to update_game_mode.
  apply_args(0);
  apply_args(1);
  EXPECT_STREQ(g_lobby.shared_args, "-v1 -l1 -s2 -c2 -m -t2");
  EXPECT_STREQ(g_lobby.game_mode, "Cooperative");
  EXPECT_STREQ(personal_args, "-ns -u1234567890");
}
