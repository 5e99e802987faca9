// Choosing the game executable: the schema beside it and what the choice leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/settings.h"
#include "args/exe_choice.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "platform/text_copy.h"
#include "schema_test_support.h"
#include "support/launcher_process.h"

namespace {
// The title tells which file was loaded, and the default "2" with its option label makes the game
// mode "Coop" once the schema is in use.
std::string schema_titled(const std::string& title) {
  return "{\"title\":\"" + title +
         "\",\"entries\":[{\"id\":\"game_mode\",\"kind\":\"text\",\"prefix\":\"-c\","
         "\"default\":\"2\",\"options\":[{\"value\":\"2\",\"label\":\"Coop\"}]}]}";
}

struct ExeChoice : ::testing::Test {
  std::string dir;
  void SetUp() override {
    dir = make_temp_dir("exe-choice");
    ASSERT_FALSE(dir.empty());
    reset_schema_state();
    g_lobby.game_mode[0] = '\0';
    // Set afresh before each test, because the tests change it and TearDown does not put it back.
    text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "duke3d_w32.exe");
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    reset_schema_state();
    g_lobby.game_mode[0] = '\0';
  }
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before the next call looks for it.
  void put(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
  }
  // Joins the reported file name and path with '|' so that one comparison checks both; an empty
  // result means that no schema was found.
  std::string picked(const std::string& exe) {
    char name[256] = "";
    char path[520] = "";
    if (!schema_beside_exe(exe.c_str(), name, sizeof name, path, sizeof path)) return "";
    return std::string(name) + "|" + path;
  }
};
}  // namespace

// The split is at the last separator of either kind, and only the last extension is removed:
// "MyGame.v2.EXE" gives "MyGame.v2". A file directly under the root keeps "/" as its folder, while
// a bare name has an empty one.
TEST(ExeChoiceSplit, FolderAndBaseName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* base;
  } cases[] = {
      {"/games/duke/mygame.exe", "/games/duke", "mygame"},
      {"C:\\games\\duke/x\\MyGame.v2.EXE", "C:\\games\\duke/x", "MyGame.v2"},
      {"mygame.exe", "", "mygame"},
      {"noext", "", "noext"},
      {"/mygame.exe", "/", "mygame"},
  };
  for (const Case& c : cases) {
    char folder[260];
    char base[260];
    exe_folder(c.path, folder, sizeof folder);
    exe_base_name(c.path, base, sizeof base);
    EXPECT_STREQ(folder, c.folder) << c.path;
    EXPECT_STREQ(base, c.base) << c.path;
  }
}

TEST_F(ExeChoice, BaseNameMatchInAnyCaseWinsOverEarlierFiles) {
  put("mygame.exe", "MZ");
  put("Other.json", "{}");
  put("MYGAME.JSON", "{}");
  put("aaa.txt", "");
  // The name is reported as it is spelled on disk, not as derived from the executable.
  EXPECT_EQ(picked(dir + "/mygame.exe"), "MYGAME.JSON|" + dir + "/MYGAME.JSON");
}

// Without a base name match the lowest name ending in .json, in any letter case, is taken. The
// .bak file does not qualify, and A.json would sort first but is a folder.
TEST_F(ExeChoice, OtherwiseTheFirstJsonByName) {
  put("mygame.exe", "MZ");
  put("zeta.json", "{}");
  put("Beta.Json", "{}");
  put("mygame.json.bak", "{}");
  ASSERT_EQ(system(("mkdir '" + dir + "/A.json'").c_str()), 0);  // folders are not files
  EXPECT_EQ(picked(dir + "/mygame.exe"), "Beta.Json|" + dir + "/Beta.Json");
}

TEST_F(ExeChoice, NoJsonOrNoFolderGivesNothing) {
  put("mygame.exe", "MZ");
  put("readme.txt", "");
  EXPECT_EQ(picked(dir + "/mygame.exe"), "");
  EXPECT_EQ(picked(dir + "/missing-folder/mygame.exe"), "");
}

TEST_F(ExeChoice, PathWithoutFolderSearchesTheWorkingDirectory) {
  put("port.json", schema_titled("Here"));
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Nothing between the two chdir calls may leave the test early, or the process would stay in a
  // folder that TearDown deletes. The results are therefore kept and compared after the return.
  std::string got = picked("port.exe");
  executable_chosen("port.exe");
  EXPECT_EQ(chdir(old_cwd), 0);
  // With no folder in the executable's path, the schema path is the bare file name without a
  // leading "./" or slash.
  EXPECT_EQ(got, "port.json|port.json");
  EXPECT_STREQ(g_status_line, "JSON auto-loaded: port.json");
  EXPECT_STREQ(g_args_schema.title, "Here");
}

TEST_F(ExeChoice, ChoosingLoadsTheSchemaAndSetsTheGameMode) {
  put("mygame.exe", "MZ");
  put("Other.json", schema_titled("Other"));
  put("MYGAME.JSON", schema_titled("Mine"));
  std::string exe = dir + "/mygame.exe";
  executable_chosen(exe.c_str());
  EXPECT_EQ(std::string(g_settings.exe_path), exe);
  EXPECT_STREQ(g_status_line, "JSON auto-loaded: MYGAME.JSON");
  EXPECT_STREQ(g_args_schema.title, "Mine");
  EXPECT_STREQ(g_lobby.game_mode, "Coop");
}

TEST_F(ExeChoice, NoSchemaOrABrokenOneEmptiesTheGameMode) {
  put("plain.exe", "MZ");
  std::string exe = dir + "/plain.exe";
  text_copy(g_lobby.game_mode, sizeof g_lobby.game_mode, "Old mode");
  executable_chosen(exe.c_str());
  EXPECT_EQ(std::string(g_status_line), "SELECTED: " + exe + "  (no .json found next to it)");
  EXPECT_STREQ(g_lobby.game_mode, "");

  // The same executable is chosen again and the folder is searched anew, unlike the follow, which
  // loads once per path. The file now exists but fails to load, and that must empty the mode too.
  put("broken.json", "[1]");
  text_copy(g_lobby.game_mode, sizeof g_lobby.game_mode, "Old mode");
  executable_chosen(exe.c_str());
  EXPECT_STREQ(g_status_line, "JSON: expected '{' at top");  // the reader's own text stays
  EXPECT_STREQ(g_lobby.game_mode, "");
}

// launcher.cfg, the command line or a typed path set exe_path without any dialog: the
// schema beside it is loaded all the same, once per path.
TEST_F(ExeChoice, SchemaFollowsAnExecutableSetWithoutTheDialog) {
  put("mygame.exe", "MZ");
  put("mygame.json", schema_titled("Mine"));
  std::string exe = dir + "/mygame.exe";
  // The folder already holds mygame.json, which the search would accept as the first .json by
  // name. The count stays 0 only because the follow first wants the executable itself to exist.
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, (dir + "/myga").c_str());
  executable_schema_follow();
  EXPECT_EQ(g_args_schema.count, 0) << "a path still being typed names no file";
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, exe.c_str());
  executable_schema_follow();
  EXPECT_STREQ(g_args_schema.title, "Mine");
  EXPECT_GT(g_args_schema.count, 0);
  EXPECT_STREQ(g_lobby.game_mode, "Coop");
  EXPECT_STREQ(g_status_line, "JSON auto-loaded: mygame.json");
  // A marker: a second load would replace it with the auto-loaded text.
  status_set("READY.");
  executable_schema_follow();
  EXPECT_STREQ(g_status_line, "READY.") << "the same path is not loaded again";
}

// The follow runs every frame: a path that names no file is not asked about again each
// frame (a lookup that Wine pays for with a folder scan), only when it changes or a second
// later, so a game installed meanwhile is still found.
TEST_F(ExeChoice, AMissingExecutableIsLookedAtAgainASecondLater) {
  // The fake clock makes the limit exact: the miss is noted at 5000, the look at 5999 is still
  // held back, and the one at 6000 goes through.
  clock_set_fake(5000);
  std::string exe = dir + "/late.exe";
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, exe.c_str());
  executable_schema_follow();
  // Created only after the first miss, so the schema can appear only through a second lookup.
  put("late.exe", "MZ");
  put("late.json", schema_titled("Late"));
  clock_advance_fake(999);
  executable_schema_follow();
  EXPECT_EQ(g_args_schema.count, 0) << "looked at again within the second";
  clock_advance_fake(1);
  executable_schema_follow();
  EXPECT_STREQ(g_args_schema.title, "Late");
  // The checks above are EXPECTs, which do not leave the test, so the real clock is restored even
  // when one fails.
  clock_use_real();
}

// A joined player's header shows the mode the host plays, whatever his own schema says.
TEST_F(ExeChoice, AJoinedPlayerKeepsTheHostsMode) {
  put("mygame.exe", "MZ");
  put("mygame.json", schema_titled("Mine"));
  text_copy(g_lobby.game_mode, sizeof g_lobby.game_mode, "Host's DM");
  g_lobby.hosting = 0;
  // Not hosting while host_link holds something other than NET_NO_SOCKET is what marks a joined
  // player here.
  g_lobby.host_link = 7;
  executable_chosen((dir + "/mygame.exe").c_str());
  // Put back before the checks because the fixture does not reset it, and later tests would
  // otherwise run as a joined player.
  g_lobby.host_link = NET_NO_SOCKET;
  EXPECT_STREQ(g_args_schema.title, "Mine") << "his own arguments still come from it";
  EXPECT_STREQ(g_lobby.game_mode, "Host's DM");
}
