// The arguments editor and its bit picker drawn on a real software renderer, clicked
// through the frame's pointer and click.
#include <cstring>
#include <string>

#include "ui/text_entry.h"

#include "app/settings.h"
#include "args/args_schema.h"
#include "args/args_state.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"
#include "ui/exe_field.h"
#include "ui/screens/args_editor.h"
#include "ui/screens/bit_picker_rules.h"
#include "ui_fixture.h"

namespace {
std::string example(const char* name) {
  return std::string(TALVEX_SOURCE_DIR) + "/examples/" + name;
}

class ArgsEditor : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    reset();
  }
  void TearDown() override {
    reset();
    UiFixture::TearDown();
  }
  static void reset() {
    std::memset(&g_args_schema, 0, sizeof g_args_schema);
    g_lobby = LobbyState{};
    personal_args[0] = '\0';
    args_editor_reset();
  }
  // One frame of the editor with a click at (x, y), then one without.
  static void click(int x, int y) {
    pointer(x, y, 1);
    draw_args_editor();
    pointer(x, y, 0);
    draw_args_editor();
  }
  static ArgEntry& entry(int i) { return g_args_schema.entries[i]; }
  static int row_y(int row) { return 131 + 50 * row; }
};
}  // namespace

TEST_F(ArgsEditor, HostTicksTypesAndAppliesSharedEntries) {
  ASSERT_EQ(schema_load(example("duke3d_args.json").c_str()), 1);
  g_lobby.hosting = 1;
  open_args_editor(0);
  click(45, row_y(4) + 5);  // no_monsters: a switch row
  EXPECT_EQ(entry(4).enabled, 1);
  click(45, row_y(4) + 5);
  EXPECT_EQ(entry(4).enabled, 0);
  click(45, row_y(5) + 5);
  EXPECT_EQ(entry(5).enabled, 1);

  click(300, row_y(1) + 15);  // level's value field
  EXPECT_EQ(g_focus.field, entry(1).value);
  EXPECT_EQ(g_focus.capacity, 128);
  EXPECT_EQ(g_focus.selected, 0);
  std::strcpy(entry(1).value, "7");

  click(50, 540);  // APPLY
  EXPECT_FALSE(args_editor_open());
  EXPECT_EQ(g_focus.field, nullptr);
  EXPECT_STREQ(g_lobby.shared_args, "-v1 -l7 -s2 -c1 -t1");
  EXPECT_STREQ(g_lobby.game_mode, "DukeMatch (spawn)");
  EXPECT_STREQ(g_status_line, "JSON args applied to EXTRA -net ARGS field");
  EXPECT_STREQ(personal_args, "");
}

TEST_F(ArgsEditor, ClearCancelAndTheClientsPersonalMode) {
  ASSERT_EQ(schema_load(example("duke3d_args.json").c_str()), 1);
  open_args_editor(0);  // on a client this still lists the personal entries
  draw_args_editor();
  EXPECT_EQ(args_editor_personal(), 1);
  click(45, row_y(0) + 5);  // no_sound, the first personal entry (index 9)
  EXPECT_EQ(entry(9).enabled, 1);
  click(750, 540);  // CANCEL keeps the tick
  EXPECT_FALSE(args_editor_open());
  EXPECT_EQ(entry(9).enabled, 1);

  open_args_editor(1);
  click(50, 540);
  EXPECT_STREQ(personal_args, "-ns");
  EXPECT_STREQ(g_status_line, "USER CONFIG applied to your personal launch args");
  EXPECT_STREQ(g_lobby.shared_args, "");

  open_args_editor(1);
  click(400, 540);  // CLEAR
  EXPECT_TRUE(args_editor_open());
  EXPECT_EQ(entry(9).enabled, 0);
  EXPECT_STREQ(personal_args, "");
  EXPECT_STREQ(g_status_line, "Cleared USER CONFIG params");

  g_lobby.hosting = 1;
  open_args_editor(0);
  std::strcpy(g_lobby.shared_args, "-m");
  click(400, 540);
  EXPECT_STREQ(g_status_line, "Cleared host params");
  EXPECT_STREQ(g_lobby.shared_args, "");
  EXPECT_STREQ(entry(0).value, "");
}

TEST_F(ArgsEditor, ScrollButtonsAndTheLimit) {
  ASSERT_EQ(schema_load(example("duke3d_args.json").c_str()), 1);
  g_lobby.hosting = 1;
  open_args_editor(0);  // 9 shared entries: one more than the rows
  click(850, 495);      // v
  EXPECT_EQ(args_editor_scroll(), 1);
  click(850, 495);
  EXPECT_EQ(args_editor_scroll(), 1);  // limited on the next frame
  click(45, row_y(6) + 5);      // row 6 now holds respawn_inventory, index 7
  EXPECT_EQ(entry(7).enabled, 1);
  click(850, 120);  // ^
  EXPECT_EQ(args_editor_scroll(), 0);
  args_editor_wheel(-40);  // as the wheel may leave it
  draw_args_editor();
  EXPECT_EQ(args_editor_scroll(), 1);

  open_args_editor(1);  // 5 personal entries: no scroll buttons, no scrolling
  g_lobby.hosting = 0;
  args_editor_wheel(-3);
  draw_args_editor();
  EXPECT_EQ(args_editor_scroll(), 0);
  clear(Rgb{0, 0, 0});
  draw_args_editor();
  EXPECT_FALSE(region_has(842, 491, 24, 18, theme_yellow_black.dim));
}

TEST_F(ArgsEditor, BitPickerTicksOptionsAndEscapeOrderIsPickerFirst) {
  ASSERT_EQ(schema_load(example("team_port_args.json").c_str()), 1);
  g_lobby.hosting = 1;
  open_args_editor(0);
  ASSERT_TRUE(entry(4).bitfield);
  ASSERT_STREQ(entry(4).value, "3");
  click(390, row_y(4) + 15);  // [ BITS ] of the rules
  ASSERT_TRUE(bit_picker_open());
  ASSERT_EQ(bit_picker_entry(), 4);

  int widest = 0;
  for (int i = 0; i < entry(4).option_count; ++i) {
    int w = ui_text_width(g_app.font_ui, entry(4).options[i].label);
    widest = w > widest ? w : widest;
  }
  BitPickerLayout l = bit_picker_layout(
      entry(4).option_count, widest, ui_text_width(g_app.font_small, entry(4).label),
      ui_text_width(g_app.font_ui, "// tick the rules you want - the number is computed for you"));
  int box_x = (900 - l.box_w) / 2;
  int box_y = (620 - l.box_h) / 2;
  auto option_at = [&](int i) {
    click(box_x + 24 + bit_picker_column(l, i) * l.column_width + 40,
          box_y + 64 + bit_picker_row(l, i) * 26 + 8);
  };
  option_at(2);  // 4
  option_at(5);  // 32
  EXPECT_STREQ(entry(4).value, "39");
  option_at(0);  // ticked 1 goes off
  EXPECT_STREQ(entry(4).value, "38");
  click(box_x + 30, box_y + l.box_h - 30);  // CLEAR
  EXPECT_STREQ(entry(4).value, "0");
  option_at(7);
  click(box_x + l.box_w - 100, box_y + l.box_h - 30);  // DONE
  EXPECT_FALSE(bit_picker_open());
  EXPECT_TRUE(args_editor_open());
  click(50, 540);
  EXPECT_NE(std::string(g_lobby.shared_args).find("-rules 128"), std::string::npos);

  open_bit_picker(99);  // no such entry: the picker closes itself
  draw_args_editor();
  EXPECT_FALSE(bit_picker_open());
}

TEST_F(ArgsEditor, EmptySchemaShowsItsLineAndAppliesNothing) {
  g_lobby.hosting = 1;
  std::strcpy(g_lobby.shared_args, "-old");
  open_args_editor(0);
  clear(Rgb{0, 0, 0});
  draw_args_editor();
  EXPECT_TRUE(region_has(42, 125, 300, 20, colour_hint(), 40));
  click(50, 540);
  EXPECT_STREQ(g_lobby.shared_args, "");
}

TEST_F(ArgsEditor, ValueFieldClickKeepsUtf8Whole) {
  ASSERT_EQ(schema_load(example("duke3d_args.json").c_str()), 1);
  g_lobby.hosting = 1;
  open_args_editor(0);
  std::strcpy(entry(1).value, "\xC3\xA9\xC3\xA9\xC3\xA9");  // three two-byte letters
  int x0 = 254;
  int one = ui_text_width(g_app.font_ui, "\xC3\xA9");
  for (int rel = 0; rel <= 3 * one + 4; ++rel) {
    click(x0 + rel, row_y(1) + 15);
    ASSERT_EQ(g_focus.field, entry(1).value);
    EXPECT_EQ(g_focus.caret % 2, 0) << rel;
  }
}

TEST_F(ArgsEditor, SchemaDialogAnswerOpensTheEditorOnTheRoleEntries) {
  open_args_editor(1);
  args_editor_wheel(-3);
  args_editor_escape();  // closed, its list where it was
  schema_dialog_chosen(example("duke3d_args.json").c_str());
  EXPECT_TRUE(args_editor_open());
  EXPECT_EQ(args_editor_personal(), 1);  // not hosting: a client's own entries
  EXPECT_EQ(args_editor_scroll(), 3);    // left as it was
  args_editor_reset();
  g_lobby.hosting = 1;
  schema_dialog_chosen(example("team_port_args.json").c_str());
  EXPECT_TRUE(args_editor_open());
  EXPECT_EQ(args_editor_personal(), 0);
  EXPECT_STREQ(g_args_schema.title, "Team Dukematch port");
  EXPECT_STREQ(g_lobby.game_mode, "");  // follows at the next shared APPLY

  args_editor_reset();
  schema_dialog_chosen("/nonexistent/x.json");
  EXPECT_FALSE(args_editor_open());
  EXPECT_STREQ(g_status_line, "JSON: cannot open /nonexistent/x.json");
}

TEST_F(ArgsEditor, ExeFieldWarnsOnlyForAMissingFile) {
  const Rgb error = theme_yellow_black.error;
  std::string self = std::string(TALVEX_SOURCE_DIR) + "/README.md";
  struct Case {
    std::string path;
    bool warns;
  } cases[] = {
      {"", false},
      {self, false},
      {TALVEX_SOURCE_DIR, true},  // a folder is not an executable
      {"/nonexistent/duke3d_w32.exe", true},
  };
  for (const Case& c : cases) {
    text_copy(g_settings.exe_path, sizeof g_settings.exe_path, c.path.c_str());
    clear(Rgb{0, 0, 0});
    pointer(0, 0, 0);
    draw_exe_field(100, 200, 600, 30);
    EXPECT_EQ(pixel(100, 215) == error, c.warns) << c.path;
    EXPECT_EQ(region_has(560, 180, 136, 18, error, 30), c.warns) << c.path;  // "[ NOT FOUND ]"
  }
  g_settings.exe_path[0] = '\0';
}

// Typing into a value field: 127 bytes at most, and a letter that does not fit whole is
// left out rather than cut.
TEST_F(ArgsEditor, ValueFieldKeeps127BytesAndWholeLetters) {
  ASSERT_EQ(schema_load(example("duke3d_args.json").c_str()), 1);
  g_lobby.hosting = 1;
  open_args_editor(0);
  args_editor_wheel(-1);  // the CON file field is the ninth shared entry
  click(300, row_y(7) + 15);
  ASSERT_EQ(g_focus.field, entry(8).value);
  text_insert(std::string(130, 'a').c_str());
  EXPECT_EQ(std::strlen(entry(8).value), 127u);

  std::string almost(126, 'b');
  std::strcpy(entry(8).value, almost.c_str());
  g_focus.caret = 126;
  text_insert("\xC3\xA9");  // two bytes where one is left
  EXPECT_EQ(std::string(entry(8).value), almost);
  text_insert("x\xC3\xA9");
  EXPECT_EQ(std::string(entry(8).value), almost + "x");
  click(50, 540);
  EXPECT_NE(std::string(g_lobby.shared_args).find("-x" + almost + "x"), std::string::npos);
}
