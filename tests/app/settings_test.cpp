/*
 * Exercises how settings are filled from defaults, environment variables, launcher.cfg and the
 * command line, and how they are written back. Results land in the globals g_settings, g_app and
 * g_lobby, which outlive a single test, so the fixture resets them and gives each test an empty
 * temporary folder to work in. Tests that change environment variables or the file size limit
 * clear or restore them at their end. The closing window test needs no fixture, since it only
 * compares calculated positions and sizes.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/settings.h"
#include "console/console.h"
#include "app/window_size.h"
#include "lobby/player_table.h"

namespace {

// Every test runs in a fresh folder with fresh settings and no command-line requests.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/talvex-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_NE(getcwd(old_cwd_, sizeof(old_cwd_)), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    settings_reset_defaults();
    g_app.cli_host_request = g_app.cli_join_request = g_app.cli_auto_ready = 0;
    // A leftover for the host command to replace: if it appended, CommandLineHost would see
    // "stale" in front of "/v3 /m".
    std::strcpy(g_lobby.shared_args, "stale");
  }
  void TearDown() override {
    // FailedSaveKeepsOldFile can stop early with the folder still read-only. Without write
    // permission the unlink below would fail, and rmdir removes only an empty folder, so the mode
    // comes back first.
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(chdir(old_cwd_), 0);
    unlink((dir_ + "/launcher.cfg").c_str());
    rmdir(dir_.c_str());
    settings_reset_defaults();
  }
  // The name is relative, so this depends on SetUp having changed into the test's folder. The
  // temporary stream closes at the end of the statement, which puts the text on disk before a
  // following config_load reads it.
  static void write_file(const std::string& text) {
    std::ofstream("launcher.cfg", std::ios::binary) << text;
  }
  // Reads in binary so that line ends compare byte for byte; a missing file gives an empty string.
  static std::string read_file() {
    std::ifstream in("launcher.cfg", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Counts hidden names too, so a forgotten temporary file shows up whatever it is called. A
  // folder that cannot be opened counts as 0, which fails the checks for exactly one file.
  int files_in_dir() const {
    int n = 0;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
    }
    if (d) closedir(d);
    return n;
  }
  // Puts a program name in front, as in a real argv, so the first word of the list becomes
  // argv[1]. The pointers lead to string literals and const text, so command_line_apply must not
  // write through them.
  static void apply(std::vector<const char*> args) {
    args.insert(args.begin(), "talvex-launcher");
    command_line_apply(static_cast<int>(args.size()), const_cast<char**>(args.data()));
  }
  std::string dir_;
  char old_cwd_[4096];
};

// The three escaped bytes are a dash in UTF-8. Saved files are compared with this head byte for
// byte, so a change to the wording in config_save has to be made here too.
const char SAVED_HEAD[] =
    "# TalvexLauncher persistent config \xE2\x80\x94 edit by hand if needed.\n"
    "# Lines starting with # are ignored.\n";

}  // namespace

TEST_F(SettingsTest, DefaultsAndMissingFile) {
  config_load();
  EXPECT_STREQ(g_settings.player_name, "DUKE");
  EXPECT_STREQ(g_settings.exe_path, "duke3d_w32.exe");
  EXPECT_STREQ(g_settings.irc_nick, "DukePlayer");
  EXPECT_STREQ(g_settings.host_lobby_port, "23514");
  EXPECT_STREQ(g_settings.game_port, "23513");
  EXPECT_EQ(g_settings.join_family, 4);
}

TEST_F(SettingsTest, IrcServerComesFromEnvironment) {
  const char* old_server = getenv("TALVEX_IRC_SERVER");
  const char* old_port = getenv("TALVEX_IRC_PORT");
  // Later setenv calls may invalidate what getenv returned, so the text is copied now. After that
  // the old pointers only tell "was unset" from "was empty" when the variables are put back.
  std::string keep_server = old_server ? old_server : "";
  std::string keep_port = old_port ? old_port : "";

  unsetenv("TALVEX_IRC_SERVER");
  unsetenv("TALVEX_IRC_PORT");
  settings_reset_defaults();
  EXPECT_STREQ(g_settings.irc_server, "irc.dal.net");
  EXPECT_STREQ(g_settings.irc_port, "6667");

  // The two variables treat empty differently: an empty server stays empty, while an empty port
  // falls back to 6667.
  setenv("TALVEX_IRC_SERVER", "", 1);
  setenv("TALVEX_IRC_PORT", "", 1);
  settings_reset_defaults();
  EXPECT_STREQ(g_settings.irc_server, "");
  EXPECT_STREQ(g_settings.irc_port, "6667");

  setenv("TALVEX_IRC_SERVER", "127.0.0.1", 1);
  setenv("TALVEX_IRC_PORT", "16667", 1);
  settings_reset_defaults();
  EXPECT_STREQ(g_settings.irc_server, "127.0.0.1");
  EXPECT_STREQ(g_settings.irc_port, "16667");

  // A server value can carry its own port: the brackets are dropped and 16668 is used, with
  // TALVEX_IRC_PORT unset.
  setenv("TALVEX_IRC_SERVER", "[::1]:16668", 1);
  unsetenv("TALVEX_IRC_PORT");
  settings_reset_defaults();
  EXPECT_STREQ(g_settings.irc_server, "::1");
  EXPECT_STREQ(g_settings.irc_port, "16668");

  old_server ? setenv("TALVEX_IRC_SERVER", keep_server.c_str(), 1) : unsetenv("TALVEX_IRC_SERVER");
  old_port ? setenv("TALVEX_IRC_PORT", keep_port.c_str(), 1) : unsetenv("TALVEX_IRC_PORT");
}

TEST_F(SettingsTest, GamePortStartsFromEnvironment) {
  const char* old = getenv("TALVEX_GAME_PORT");
  std::string keep = old ? old : "";
  struct Case {
    const char* value;  // nullptr: unset
    const char* port;
  };
  // Empty means "not given"; a bad number is kept as typed, since hosting and joining
  // check the port and say so.
  const Case cases[] = {{nullptr, "23513"}, {"", "23513"}, {"24013", "24013"}, {"x", "x"}};
  for (const Case& c : cases) {
    c.value ? setenv("TALVEX_GAME_PORT", c.value, 1) : unsetenv("TALVEX_GAME_PORT");
    settings_reset_defaults();
    EXPECT_STREQ(g_settings.game_port, c.port) << (c.value ? c.value : "(unset)");
  }
  old ? setenv("TALVEX_GAME_PORT", keep.c_str(), 1) : unsetenv("TALVEX_GAME_PORT");
  settings_reset_defaults();
}

// Keys match in either case and may have blanks before them, but "exe =" with a blank before the
// sign is no known key, so the earlier exe stays. Blanks after a value go, along with the carriage
// return, while blanks in front of it are kept, as in "  maps".
TEST_F(SettingsTest, LoadReadsKeysLikeTheFileSays) {
  write_file(
      "# comment=ignored\r\n"
      "NICK=Mr Duke!\r\n"
      "exe=C:\\games\\duke3d_w32.exe \t\r\n"
      "mapsdir=  maps\r\n"
      " irc_nick=4you\r\n"
      "exe =ignored.exe\r\n"
      "unknown=1\r\n"
      "no equals sign\r\n"
      "\r\n");
  config_load();
  EXPECT_STREQ(g_settings.player_name, "Mr_Duke");
  EXPECT_STREQ(g_settings.exe_path, "C:\\games\\duke3d_w32.exe");
  EXPECT_STREQ(g_settings.maps_dir, "  maps");
  EXPECT_STREQ(g_settings.irc_nick, "4you");  // sanitised only when connecting
  sanitize_irc_nick(g_settings.irc_nick);
  EXPECT_STREQ(g_settings.irc_nick, "D4you");
}

// An empty nick does not fall back to "First" from the line above; it ends as the default name,
// since a player always needs one. An empty mapsdir simply clears the folder.
TEST_F(SettingsTest, LaterKeyWinsAndEmptyValuesEmpty) {
  write_file("nick=First\nnick=\nexe=a.exe\nexe=b.exe\nmapsdir=x\nmapsdir=\n");
  config_load();
  EXPECT_STREQ(g_settings.player_name, "DUKE");
  EXPECT_STREQ(g_settings.exe_path, "b.exe");
  EXPECT_STREQ(g_settings.maps_dir, "");
}

TEST_F(SettingsTest, LongLineArrivesInPieces) {
  // 511 bytes of the first piece are one line; the rest is read as a line of its own.
  std::string text = "exe=" + std::string(507, 'a') + "nick=Tail\n";
  // "exe=" and 507 letters make exactly 511 bytes, so "nick=Tail" starts the second piece and is
  // recognised as a key.
  write_file(text);
  config_load();
  // Of the 507 letters only the first 259 are kept in exe_path; the rest are dropped without
  // spilling into the next setting.
  EXPECT_EQ(std::strlen(g_settings.exe_path), 259u);
  EXPECT_STREQ(g_settings.player_name, "Tail");
}

// Blanks become underscores, letters, digits, '-' and '_' stay, and other bytes are dropped. A
// name with nothing left becomes DUKE, and 23 characters are the most that remain.
TEST_F(SettingsTest, PlayerNameSanitiser) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Mr Duke!", "Mr_Duke"},
      {"", "DUKE"},
      {"\xC3\xA9\xC3\xA8", "DUKE"},
      {"a-b_c 9", "a-b_c_9"},
      {"1234567890123456789012345678901234567890", "12345678901234567890123"},
  };
  for (const auto& c : cases) {
    // strncpy fills the rest of the copied range with zeros, so nothing of a longer earlier case
    // remains. It never writes the last byte, which has to be zero already.
    std::strncpy(g_settings.player_name, c.in, sizeof(g_settings.player_name) - 1);
    sanitize_player_name();
    EXPECT_STREQ(g_settings.player_name, c.out) << c.in;
  }
}

// Unlike in a player name, blanks are dropped here. The cut to 15 characters comes before the 'D'
// that is put ahead of a first character that is not a letter, so "1bcdefghijklmnopq" is cut to
// "1bcdefghijklmno" and ends with 16. A caller's buffer needs room for that extra character.
TEST_F(SettingsTest, IrcNickSanitiser) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"4you", "D4you"},      {"", "DukePlayer"},      {"!!!", "DukePlayer"},
      {"a b.c", "abc"},       {"_x", "D_x"},           {"abcdefghijklmnopqrst", "abcdefghijklmno"},
      {"1bcdefghijklmnopq", "D1bcdefghijklmno"},
  };
  for (const auto& c : cases) {
    char nick[32] = {};
    std::strncpy(nick, c.in, sizeof(nick) - 1);
    sanitize_irc_nick(nick);
    EXPECT_STREQ(nick, c.out) << c.in;
  }
}

TEST_F(SettingsTest, SaveWritesSevenLinesInOrder) {
  // A file from before the TLS switch loads with the switch off.
  write_file("# old\nirc_nick=Zed\nunknown=1\nnick=Ann\n");
  g_settings.irc_tls = 1;
  config_load();
  std::strcpy(g_settings.maps_dir, "/srv/maps");
  EXPECT_EQ(g_settings.irc_tls, 1);  // what the file does not name stays as it was
  g_settings.irc_tls = 0;
  config_save();
  // The file is written anew from the settings: the old comment and the unknown key are gone, and
  // the order is fixed, though irc_nick came before nick in the loaded file.
  EXPECT_EQ(read_file(), std::string(SAVED_HEAD) +
                             "nick=Ann\nexe=duke3d_w32.exe\nmapsdir=/srv/maps\nirc_nick=Zed\nirc_tls=0\n");
  EXPECT_EQ(files_in_dir(), 1);  // no temporary file left beside it

  // Back to defaults first, so the values checked below can only have come from the saved file.
  settings_reset_defaults();
  config_load();
  EXPECT_STREQ(g_settings.player_name, "Ann");
  EXPECT_STREQ(g_settings.maps_dir, "/srv/maps");
  EXPECT_STREQ(g_settings.irc_nick, "Zed");
}

TEST_F(SettingsTest, TlsSwitchIsKeptAndTheEnvironmentSetsItAtStart) {
  settings_reset_defaults();
  EXPECT_EQ(g_settings.irc_tls, 0);
  g_settings.irc_tls = 1;
  config_save();
  settings_reset_defaults();
  config_load();
  EXPECT_EQ(g_settings.irc_tls, 1);
  struct Case {
    const char* env;
    int expected;
  } cases[] = {{"0", 0}, {"1", 1}, {"", 1}, {"yes", 1}};
  // The file saved above still holds irc_tls=1, so "0" giving 0 shows that the variable wins over
  // the stored switch. Only "0" turns it off; an empty value counts as on.
  for (const Case& c : cases) {
    setenv("TALVEX_IRC_TLS", c.env, 1);
    settings_reset_defaults();
    config_load();
    EXPECT_EQ(g_settings.irc_tls, c.expected) << c.env;
  }
  unsetenv("TALVEX_IRC_TLS");
}

// TALVEX_IRC_TLS sets the run's switch; launcher.cfg keeps the player's stored choice unless
// the player moved the switch during the run.
TEST_F(SettingsTest, TlsVariableNeverReplacesTheStoredChoice) {
  // In the first row the file says 1 and the variable 0: the run uses 0, yet saving writes 1
  // again. In the third the player moves the switch back to 1, and that is what gets saved.
  struct Case {
    const char* env;  // nullptr: not set
    int stored;
    int player_sets;  // -1: left alone
    int in_effect;
    int saved;
  } cases[] = {
      {"0", 1, -1, 0, 1}, {"1", 0, -1, 1, 0}, {"0", 1, 1, 1, 1},
      {"1", 0, 0, 0, 0},  {"0", 0, -1, 0, 0}, {nullptr, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string what = std::string("env ") + (c.env ? c.env : "unset") + " stored " + std::to_string(c.stored) +
                       " player " + std::to_string(c.player_sets);
    if (c.env) setenv("TALVEX_IRC_TLS", c.env, 1);
    write_file("irc_tls=" + std::to_string(c.stored) + "\n");
    settings_reset_defaults();
    config_load();
    // Gone before the save, so config_save has to work from what was remembered at reset and load,
    // not from the variable itself.
    unsetenv("TALVEX_IRC_TLS");
    if (c.player_sets >= 0) g_settings.irc_tls = c.player_sets;
    EXPECT_EQ(g_settings.irc_tls, c.in_effect) << what;
    config_save();
    EXPECT_NE(read_file().find("irc_tls=" + std::to_string(c.saved) + "\n"), std::string::npos) << what;
  }
}

TEST_F(SettingsTest, FailedSaveKeepsOldFile) {
  write_file("nick=Old\n");
  std::strcpy(g_settings.player_name, "New");

  // A folder that refuses new files (not enforced for root, which is checked first).
  ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
  // If the probe can be created, the folder's mode is not being enforced and the save would
  // succeed, so this half is skipped. The probe is removed to keep the file count at one.
  FILE* probe = std::fopen("probe", "wb");
  if (probe) {
    std::fclose(probe);
    unlink("probe");
  } else {
    config_save();
    EXPECT_EQ(read_file(), "nick=Old\n");
    EXPECT_EQ(files_in_dir(), 1);
  }
  // Writable again, so that the next save can fail only because of the size limit.
  ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);

  // A write that fails half-way (file size limit): the old file stays, nothing is left over.
  std::string padding(300, 'x');
  std::strcpy(g_settings.exe_path, padding.substr(0, 259).c_str());
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  // Only the soft limit goes down; the hard limit stays, so the old value can be set again without
  // special rights.
  small.rlim_cur = 64;
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write returns an error instead, and config_save gets to handle it.
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  config_save();
  // The limit holds for every file the process writes, test output sent to a file included, so it
  // is lifted before the checks can print anything.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(read_file(), "nick=Old\n");
  EXPECT_EQ(files_in_dir(), 1);
}

// The word after the command is the executable, and the remaining words are joined with single
// blanks, with "-name" and its value taken out. The second call shows that a host without game
// arguments clears those of the call before.
TEST_F(SettingsTest, CommandLineHost) {
  apply({"host", "C:\\games\\duke3d_w32.exe", "/v3", "/m", "-name", "Ann"});
  EXPECT_STREQ(g_settings.exe_path, "C:\\games\\duke3d_w32.exe");
  EXPECT_STREQ(g_lobby.shared_args, "/v3 /m");
  EXPECT_STREQ(g_settings.player_name, "Ann");
  EXPECT_EQ(g_app.cli_host_request, 1);
  EXPECT_EQ(g_app.cli_join_request, 0);

  apply({"HOST", "game.exe"});
  EXPECT_STREQ(g_settings.exe_path, "game.exe");
  EXPECT_STREQ(g_lobby.shared_args, "");
}

TEST_F(SettingsTest, CommandLineHostArgumentsStopAtCapacity) {
  // Two such words and a blank come to 30001 characters; the buffer is filled up to its last byte,
  // which stays for the terminator.
  std::string word(15000, 'w');
  apply({"host", "g.exe", word.c_str(), word.c_str()});
  EXPECT_EQ(std::strlen(g_lobby.shared_args), sizeof(g_lobby.shared_args) - 1);
}

TEST_F(SettingsTest, CommandLineJoin) {
  // Differs from the port in the address, so the check below shows that 23513 replaced it. The
  // next call gives no port, and there 23999 has to survive.
  std::strcpy(g_settings.join_lobby_port, "23999");
  apply({"join", "[2001:db8::1]:23513", "duke3d_w32.exe"});
  EXPECT_STREQ(g_settings.join_ipv6, "2001:db8::1");
  EXPECT_EQ(g_settings.join_family, 6);
  EXPECT_STREQ(g_settings.join_lobby_port, "23513");
  EXPECT_STREQ(g_settings.exe_path, "duke3d_w32.exe");
  EXPECT_EQ(g_app.cli_join_request, 1);
  EXPECT_EQ(g_app.cli_auto_ready, 1);

  std::strcpy(g_settings.join_lobby_port, "23999");
  apply({"Join", "10.0.0.5", "duke3d_w32.exe", "-name", "Bob"});
  EXPECT_STREQ(g_settings.join_ipv4, "10.0.0.5");
  EXPECT_EQ(g_settings.join_family, 4);
  EXPECT_STREQ(g_settings.join_lobby_port, "23999");
  EXPECT_STREQ(g_settings.player_name, "Bob");

  // Without brackets the whole text is the address: the 7 after the last colon is not taken as a
  // port.
  apply({"join", "fe80::7", "x.exe"});
  EXPECT_STREQ(g_settings.join_ipv6, "fe80::7");
  EXPECT_EQ(g_settings.join_family, 6);
}

// Each option wherever it stands after the command word; a host's remaining words are
// its game arguments. A host takes "-port" (game port) and "-lobby-port" after its
// executable, so two hosts can share one computer.
TEST_F(SettingsTest, CommandLinePasswordAndPortOptions) {
  struct Case {
    std::vector<const char*> args;
    const char* shared_args;
    const char* room_password;
    int room_password_on;
    const char* join_password;
    const char* game_port;
    // Rows that leave this out expect the default lobby port.
    const char* lobby_port = "23514";
  };
  const Case cases[] = {
      {{"host", "g.exe", "/v3", "-password", "s3cret", "-name", "Ann"}, "/v3", "s3cret", 1, "", "23513"},
      {{"host", "g.exe", "-port", "99", "-password", "pw"}, "", "pw", 1, "", "99"},
      {{"host", "g.exe", "/v3", "-lobby-port", "24000", "-port", "24001"}, "/v3", "", 0, "", "24001",
       "24000"},
      {{"host", "g.exe", "-lobby-port", "0", "/v3"}, "/v3", "", 0, "", "23513", "23514"},
      {{"host", "-port", "-lobby-port", "24000"}, "", "", 0, "", "23513", "24000"},
      {{"host", "g.exe", "-password", ""}, "", "", 0, "", "23513"},
      {{"join", "10.0.0.5", "g.exe", "-password", "s3cret", "-port", "23600"}, "", "", 0, "s3cret",
       "23600"},
      {{"join", "10.0.0.5", "g.exe", "-port", "23601", "-name", "Bob"}, "", "", 0, "", "23601"},
      {{"join", "10.0.0.5", "g.exe", "-port"}, "", "", 0, "", "23513"},
      {{"join", "10.0.0.5", "g.exe", "-port", "70000"}, "", "", 0, "", "23513"},
      {{"join", "10.0.0.5", "g.exe", "-port", "23x"}, "", "", 0, "", "23513"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + std::string(" ") + c.args[c.args.size() - 1]);
    settings_reset_defaults();
    // Cleared by hand for each row, because the join rows expect it empty and would otherwise meet
    // the "/v3" of a host row.
    g_lobby.shared_args[0] = '\0';
    apply(c.args);
    EXPECT_STREQ(g_lobby.shared_args, c.shared_args);
    EXPECT_STREQ(g_settings.room_password, c.room_password);
    EXPECT_EQ(g_settings.room_password_on, c.room_password_on);
    EXPECT_STREQ(g_settings.join_password, c.join_password);
    EXPECT_STREQ(g_settings.game_port, c.game_port);
    EXPECT_STREQ(g_settings.host_lobby_port, c.lobby_port);
  }
}

// A host needs an executable and a join needs both an address and an executable; "play" is no
// command at all. The incomplete lines must also leave the settings alone, so the lone address is
// not stored.
TEST_F(SettingsTest, TooFewArgumentsStayInteractive) {
  const std::vector<std::vector<const char*>> lines = {
      {}, {"host"}, {"join", "10.0.0.5"}, {"play", "x", "y"}};
  for (const auto& args : lines) {
    apply(args);
    EXPECT_EQ(g_app.cli_host_request, 0);
    EXPECT_EQ(g_app.cli_join_request, 0);
    EXPECT_EQ(g_app.cli_auto_ready, 0);
  }
  EXPECT_STREQ(g_settings.exe_path, "duke3d_w32.exe");
  EXPECT_STREQ(g_settings.join_ipv4, "");
  apply({"play", "x", "-name", "Cy"});  // the name option works without console mode
  EXPECT_STREQ(g_settings.player_name, "Cy");
}

// Each side is judged by itself: an empty width gives 0, meaning no kept size, while the height of
// 640 beside it is still used.
TEST_F(SettingsTest, WindowSizeIsKeptAndBadValuesIgnored) {
  struct Case {
    const char* file;
    int w, h;
  } cases[] = {
      {"window_w=1800\nwindow_h=1240\n", 1800, 1240},
      {"window_w=1x\nwindow_h=-5\n", 0, 0},     // not numbers a window can have
      {"window_w=99999\nwindow_h=199\n", 0, 0},  // beyond either end
      {"window_w=\nwindow_h=640\n", 0, 640},
  };
  for (const Case& c : cases) {
    settings_reset_defaults();
    write_file(c.file);
    config_load();
    EXPECT_EQ(g_settings.window_w, c.w) << c.file;
    EXPECT_EQ(g_settings.window_h, c.h) << c.file;
  }
  settings_reset_defaults();
  // The two size lines are written after irc_tls once a size is set; SaveWritesSevenLinesInOrder
  // shows a file without them.
  g_settings.window_w = 1000;
  g_settings.window_h = 700;
  config_save();
  EXPECT_EQ(read_file(), std::string(SAVED_HEAD) +
                             "nick=DUKE\nexe=duke3d_w32.exe\nmapsdir=\nirc_nick=DukePlayer\nirc_tls=0\n"
                             "window_w=1000\nwindow_h=700\n");
}

// With no kept size, the wanted sizes are quarter steps of 900x620, from 675x465 up to 1800x1240,
// taking the largest that fits with its frame. On 1920x1040 that is 1350x930, since 1575x1085 is
// too high. A kept size is shrunk to the space inside the frame or raised to the smallest size.
TEST(WindowSize, StartPlaceFitsUsableAreaWithFrame) {
  const WindowFrame guess = kWindowFrameGuess;
  const WindowFrame thin = {30, 1, 1, 1};
  // The window is centred in what the frame leaves free. In the first row the frame takes 40 above
  // and 8 on the other sides, so 1040 - 48 - 930 leaves 62; half of that, plus the panel's 40 and
  // the frame's 40, gives y = 111.
  struct Case {
    const char* what;
    int saved_w, saved_h;
    ScreenBox usable;
    WindowFrame frame;
    ScreenBox want;
  } cases[] = {
      {"1920x1080, panel on top", 0, 0, {0, 40, 1920, 1040}, guess, {285, 111, 1350, 930}},
      {"1920x1080, no panel, known frame", 0, 0, {0, 0, 1920, 1080}, thin, {285, 89, 1350, 930}},
      {"1920x1200, panel below", 0, 0, {0, 0, 1920, 1160}, guess, {172, 53, 1575, 1085}},
      {"1366x768, panel below", 0, 0, {0, 0, 1366, 728}, guess, {233, 70, 900, 620}},
      {"3840x2160, second display", 0, 0, {1920, 0, 3840, 2120}, guess, {2940, 456, 1800, 1240}},
      {"1024x600", 0, 0, {0, 0, 1024, 560}, guess, {174, 63, 675, 465}},
      {"kept size fits", 1000, 700, {0, 0, 3840, 2160}, guess, {1420, 746, 1000, 700}},
      {"kept size from a larger screen", 1800, 1240, {0, 0, 1366, 728}, guess, {8, 40, 1350, 680}},
      {"kept size too small to read", 450, 310, {0, 0, 1920, 1080}, guess, {622, 323, 675, 465}},
      {"half a kept size is none", 1000, 0, {0, 0, 3840, 2160}, guess, {1020, 476, 1800, 1240}},
      {"screen below the smallest window", 0, 0, {0, 0, 640, 480}, guess, {8, 40, 675, 465}},
      {"usable area unknown", 0, 0, {0, 0, 0, 0}, guess, {0, 0, 900, 620}},
      {"usable area unknown, kept size", 1000, 700, {0, 0, 0, 0}, guess, {0, 0, 1000, 700}},
  };
  for (const Case& c : cases) {
    ScreenBox got = window_start_place(c.saved_w, c.saved_h, c.usable, c.frame);
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.y, c.want.y) << c.what;
    EXPECT_EQ(got.w, c.want.w) << c.what;
    EXPECT_EQ(got.h, c.want.h) << c.what;
    // The 640x480 screen has only 624x432 left inside the frame, so the window must hang over its
    // edge and the bounds below cannot hold there.
    bool fits = c.usable.w - c.frame.left - c.frame.right >= kWindowMinW &&
                c.usable.h - c.frame.top - c.frame.bottom >= kWindowMinH;
    if (c.usable.w > 0 && fits) {  // the whole window, frame included, on the usable area
      // The position is that of the content, not of the frame, so the frame is taken off or added
      // on each side. In the first row the top edge is 111 - 40 = 71, below the panel's 40, and
      // the bottom edge is 111 + 930 + 8 = 1049, within 1080.
      EXPECT_GE(got.x - c.frame.left, c.usable.x) << c.what;
      EXPECT_GE(got.y - c.frame.top, c.usable.y) << c.what;
      EXPECT_LE(got.x + got.w + c.frame.right, c.usable.x + c.usable.w) << c.what;
      EXPECT_LE(got.y + got.h + c.frame.bottom, c.usable.y + c.usable.h) << c.what;
    }
  }
}
