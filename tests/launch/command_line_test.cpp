/*
 * Checks how the lobby's map and arguments and the player's settings become the one line that
 * starts the game, and how such a line is split into arguments again. The CommandLineTest cases
 * start from the globals LaunchFixture resets, change some, and compare what build() returns and
 * what the chat log says. The plain tests run tables through the word search, the ProDuke check
 * and the splitter. They have no fixture, so the one that writes g_settings has to restore it
 * itself.
 */
#include "launch/launch_ops.h"
#include "launch_fixture.h"

namespace {

struct CommandLineTest : LaunchFixture {
  std::string build(const char* map = "") {
    // The buffer is shared by all calls, but the caller gets a std::string copy, so a later build
    // leaves earlier results alone. Its size sets the 24575 expected of an overlong line.
    static char line[24576];
    launch_build_command_line(map, line, sizeof line);
    return line;
  }
};

TEST_F(CommandLineTest, PiecesInOrder) {
  text_copy(g_settings.exe_path, 260, "C:\\games\\duke3d_w32.exe");
  // The choice shows up as -team 2 once the executable is a ProDuke one; a -team in the shared
  // arguments then replaces it.
  g_lobby.team_choice = 2;
  EXPECT_EQ(build("C:\\games\\maps\\E1L8.MAP"),
            "\"C:\\games\\duke3d_w32.exe\" -map \"C:\\games\\maps\\E1L8.MAP\" -name \"DUKE\" "
            "-net netlist.txt");
  text_copy(g_settings.exe_path, 260, "C:\\games\\ProDuke_r5.exe");
  EXPECT_EQ(build(), "\"C:\\games\\ProDuke_r5.exe\" -name \"DUKE\" -team 2 -net netlist.txt");
  text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args, "-team 3");
  EXPECT_EQ(build(), "\"C:\\games\\ProDuke_r5.exe\" -team 3 -name \"DUKE\" -net netlist.txt");
}

TEST_F(CommandLineTest, SharedAndPersonalArguments) {
  text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args, " -x 3");
  text_copy(personal_args, sizeof personal_args, "-nosound \"a b\"");
  EXPECT_EQ(build("E1L1.MAP"),
            "\"duke3d_w32.exe\" -x 3 -map \"E1L1.MAP\" -name \"DUKE\" -nosound \"a b\" "
            "-net netlist.txt");
  EXPECT_NE(chat_text().find("-- extra args appended: -x 3 --"), std::string::npos);

  const char* refused[] = {"-net=x", "-x game.exe", "-name Bob -net"};
  for (const char* args : refused) {
    // Clearing the log in each round ties the notice found below to this set of arguments.
    log_clear(&chat_log);
    personal_args[0] = '\0';
    text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args, args);
    std::string line = build();
    // Searching backwards from position 0 can match at the start alone, so this asks whether one
    // of the launcher's own pieces directly follows the executable.
    EXPECT_EQ(line.rfind("\"duke3d_w32.exe\" -", 0), 0u) << line;
    EXPECT_EQ(line.find(args), std::string::npos) << line;
    EXPECT_NE(chat_text().find("!! extra args contain -net or .exe, IGNORED\n"
                               "!! the launcher already adds those for you."),
              std::string::npos);
  }
  // A refused -name still suppresses the launcher's own name piece.
  EXPECT_EQ(build(), "\"duke3d_w32.exe\" -net netlist.txt");
}

TEST_F(CommandLineTest, NameFallbackAndLongPiecesAreCut) {
  g_settings.player_name[0] = '\0';
  EXPECT_EQ(build(), "\"duke3d_w32.exe\" -name \"DUKE\" -net netlist.txt");
  std::string long_map(400, 'm');
  std::string line = build(long_map.c_str());
  EXPECT_EQ(line.find(std::string(313, 'm')), std::string::npos);
  // The map piece is cut at 319 characters: 7 for the space, -map, space and quote, then 312 of
  // the 400.
  EXPECT_NE(line.find(" -map \"" + std::string(312, 'm') + " -name"), std::string::npos) << line;
  std::string huge(8191, 'p');
  text_copy(personal_args, sizeof personal_args, huge.c_str());
  text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args, std::string(20000, 's').c_str());
  line = build();
  EXPECT_EQ(line.size(), 24575u);
  // However long the arguments, the game is still told where its peers are.
  EXPECT_EQ(line.substr(line.size() - 17), " -net netlist.txt");
}

TEST(ArgsHasWord, Boundaries) {
  // A word starts at the beginning or after a blank and may end at a blank, "=", a quote or the
  // end of the text. "-networks -net" shows that the search goes on after a false hit.
  struct Case {
    const char* text;
    const char* word;
    bool expected;
  } cases[] = {
      {"-net", "-net", true},          {"a -net b", "-net", true},
      {"a\t-net=1", "-net", true},     {"x -net\"", "-net", true},
      {"-network", "-net", false},     {"x-net", "-net", false},
      {"-networks -net", "-net", true}, {"", "-net", false},
      {"-name", "", false},            {"/v3 -name Bob", "-name", true},
  };
  for (const Case& c : cases) EXPECT_EQ(args_has_word(c.text, c.word), c.expected) << c.text;
}

TEST(IsProdukeExe, NameOnlyIgnoringCase) {
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {{"produke.exe", true},         {"C:\\x\\PRODUKE_r5.exe", true},
               {"/games/ProDuke", true},      {"produke/duke3d", false},
               {"duke3d_w32.exe", false},     {"produ", false}};
  for (const Case& c : cases) {
    text_copy(g_settings.exe_path, 260, c.path);
    EXPECT_EQ(is_produke_exe(), c.expected) << c.path;
  }
  // exe_path is global and outlives this test.
  text_copy(g_settings.exe_path, 260, "duke3d_w32.exe");
}

TEST(CommandLineSplit, WindowsRules) {
  using V = std::vector<std::string>;
  // Before a quote, two backslashes make one and an odd one left over makes the quote literal:
  // three and a quote give one backslash and a quote. Elsewhere backslashes stay as they are. The
  // first word knows no such escapes: its closing quote ends it even after backslashes, and x
  // starts a new argument without a blank.
  struct Case {
    const char* line;
    V expected;
  } cases[] = {
      {"\"C:\\games\\duke.exe\" -map \"a b.map\"", V{"C:\\games\\duke.exe", "-map", "a b.map"}},
      {"game  a\tb  ", V{"game", "a", "b"}},
      {"game \"\" x", V{"game", "", "x"}},
      {"game a\\\\b c\\", V{"game", "a\\\\b", "c\\"}},
      {"game a\\\"b", V{"game", "a\"b"}},
      {"game \"a\\\\\" b", V{"game", "a\\", "b"}},
      {"game \"a\\\\\\\"b\"", V{"game", "a\\\"b"}},
      {"game \"say \"\"hi\"\"\"", V{"game", "say \"hi\""}},
      {"game ab\"c d\"e", V{"game", "abc de"}},
      {"game \"unterminated arg", V{"game", "unterminated arg"}},
      {"\"dir\\\\\"x y", V{"dir\\\\", "x", "y"}},
      {"", V{}},
  };
  for (const Case& c : cases) EXPECT_EQ(command_line_split(c.line), c.expected) << c.line;
}

}  // namespace
