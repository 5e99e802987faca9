#include <netinet/in.h>
#include <sys/socket.h>

#include <sstream>
#include <vector>

#include "app/app_state.h"
#include "launch/launch_ops.h"
#include "launch_fixture.h"
#include "platform/sleep.h"

namespace {

// Port 0 bound and read back: a UDP port nobody holds right now.
int free_udp_port() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// The game is a script that records its working directory and arguments, counts its
// runs, then exits.
const char* kRecordingGame =
    "#!/bin/sh\necho run >> \"$0.runs\"\n"
    "pwd > \"$0.ran\"\nfor a in \"$@\"; do echo \"$a\" >> \"$0.ran\"; done\n";

// A game that runs until the test creates "release" in its folder (a minute at most, so a
// launcher that waited for it would hang visibly but not forever), then notes it was
// released.
const char* kHeldGameTail =
    "i=0\nwhile [ ! -e release ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
    "[ -e release ] && echo released > released\nexit 0\n";

struct LaunchGameTest : LaunchFixture {
  std::string saved_path;

  void SetUp() override {
    LaunchFixture::SetUp();
    saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("TALVEX_WINE", "", 1);
    g_lobby.hosting = 1;
    g_lobby.game_port = free_udp_port();
    add_player("Ann", "self", "", g_lobby.game_port, 1);
    add_player("Bob", "10.0.0.2", "", 23513);
    g_players.slots[0].ready = 1;
    g_players.slots[1].ready = 1;
    mkdir("game", 0755);
    text_copy(g_settings.exe_path, 260, "game/duke3d");
  }
  void TearDown() override {
    setenv("PATH", saved_path.c_str(), 1);
    LaunchFixture::TearDown();
  }

  void install_game(const std::string& tail, int mode = 0755) {
    write_file("game/duke3d", kRecordingGame + tail, mode);
    write_file("game/DUKE3D.GRP", "");
  }

  // Runs the frame loop's watch until the game has been reported (a minute at most, only
  // so that a hang ends).
  void wait_game_end() {
    for (int i = 0; i < 6000 && g_lobby.game_running; ++i) {
      watch_game_exit();
      if (g_lobby.game_running) platform_sleep_ms(10);
    }
    ASSERT_EQ(g_lobby.game_running, 0);
  }

  std::vector<std::string> ran_lines(const std::string& exe_file = "game/duke3d.ran") {
    std::vector<std::string> lines;
    std::istringstream in(read_file(exe_file));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  // A game started anyway would show in its count of runs, checked once a later launch
  // has run to its end.
  void expect_nothing_started() {
    EXPECT_EQ(g_lobby.game_running, 0);
    EXPECT_EQ(g_lobby.game_process, 0);
    EXPECT_EQ(g_players.slots[1].ready, 1);
  }
  static bool file_exists_here(const char* p) { return access(p, F_OK) == 0; }
};

TEST_F(LaunchGameTest, EachCheckStopsTheLaunchInOrder) {
  // Running game: nothing at all happens, not even the peer list.
  g_lobby.game_running = 1;
  launch_game();
  EXPECT_EQ(chat_text(), "-- launch ignored: game already running --\n");
  EXPECT_FALSE(file_exists_here("game/netlist.txt"));
  g_lobby.game_running = 0;

  // No usable peer.
  text_copy(g_players.slots[1].address, 65, "?");
  launch_game();
  EXPECT_STREQ(g_status_line, "ABORTED: no peers in netlist.txt");
  expect_nothing_started();
  text_copy(g_players.slots[1].address, 65, "10.0.0.2");

  // Executable missing.
  log_clear(&chat_log);
  launch_game();
  EXPECT_NE(chat_text().find("!! ERROR: executable not found: \"game/duke3d\" !!\n"
                             "!! click [ BROWSE ] on the config screen to locate your Duke3D "
                             "port.\n"),
            std::string::npos);
  EXPECT_STREQ(g_status_line, "EXECUTABLE NOT FOUND: game/duke3d");
  expect_nothing_started();

  // Game port held by someone else.
  write_file("game/duke3d", kRecordingGame, 0755);
  int holder = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(g_lobby.game_port));
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  log_clear(&chat_log);
  launch_game();
  close(holder);
  std::string busy = "!! UDP port " + std::to_string(g_lobby.game_port) + " is BUSY for ";
  EXPECT_NE(chat_text().find(busy), std::string::npos) << chat_text();
  EXPECT_EQ(std::string(g_status_line),
            "UDP " + std::to_string(g_lobby.game_port) + " busy. Close previous xDuke or change port.");
  expect_nothing_started();

  // DUKE3D.GRP missing.
  log_clear(&chat_log);
  launch_game();
  EXPECT_NE(chat_text().find("!! ERROR: DUKE3D.GRP (the game data) not found in game !!\n"
                             "!! Copy DUKE3D.GRP from your Duke Nukem 3D into the game "
                             "executable's folder.\n"),
            std::string::npos)
      << chat_text();
  EXPECT_STREQ(g_status_line, "DUKE3D.GRP NOT FOUND IN game");
  expect_nothing_started();

  // Map missing.
  write_file("game/DUKE3D.GRP", "");
  text_copy(g_lobby.selected_map, 260, "E9L9.MAP");
  log_clear(&chat_log);
  launch_game();
  EXPECT_NE(chat_text().find("!! ERROR: map file not found: E9L9.MAP !!\n"
                             "!! looked in: (maps dir not set), game, and the working directory.\n"
                             "!! every player must have the same .map file.\n"),
            std::string::npos)
      << chat_text();
  EXPECT_STREQ(g_status_line, "MAP FILE NOT FOUND.");
  expect_nothing_started();
  g_lobby.selected_map[0] = '\0';

  // The process cannot be created: the file is not executable.
  chmod("game/duke3d", 0644);
  log_clear(&chat_log);
  launch_game();
  // What failed and the system's reason, in this system's words.
  EXPECT_NE(chat_text().find("!! could not start " + dir + "/game/duke3d: Permission denied "
                             "(error 13) !!\n"),
            std::string::npos)
      << chat_text();
  EXPECT_STREQ(g_status_line, "LAUNCH FAILED: Permission denied");
  expect_nothing_started();

  // A Windows program without a Wine runner.
  write_file("game/duke3d", "MZ\x90\x00 not really a program", 0755);
  setenv("PATH", (dir + "/game").c_str(), 1);
  log_clear(&chat_log);
  launch_game();
  EXPECT_NE(chat_text().find("!! game/duke3d is a Windows program and wine was not found (install "
                             "wine or set TALVEX_WINE) !!"),
            std::string::npos)
      << chat_text();
  EXPECT_STREQ(g_status_line, "WINE NOT FOUND.");
  expect_nothing_started();

  // Every check passes: the one game that ever ran is this one.
  setenv("PATH", saved_path.c_str(), 1);
  install_game("exit 0\n");
  launch_game();
  ASSERT_EQ(g_lobby.game_running, 1) << chat_text() << g_status_line;
  wait_game_end();
  EXPECT_EQ(read_file("game/duke3d.runs"), "run\n");
}

TEST_F(LaunchGameTest, StartsGameInItsFolderAndReportsItsEndOnce) {
  install_game(kHeldGameTail);
  write_file("game/E1L1.MAP", "map");
  text_copy(g_lobby.selected_map, 260, "E1L1.MAP");
  text_copy(personal_args, sizeof personal_args, "-q \"two words\" \"\"");
  launch_game();  // returns while the game still waits for its release
  ASSERT_EQ(g_lobby.game_running, 1) << chat_text() << g_status_line;
  EXPECT_NE(g_lobby.game_process, 0);
  EXPECT_EQ(g_players.slots[0].ready, 0);
  EXPECT_EQ(g_players.slots[1].ready, 0);
  EXPECT_STREQ(g_status_line, "GAME RUNNING. LOBBY STAYS CONNECTED.");
  EXPECT_NE(chat_text().find("*** GAME LAUNCHED. CHAT REMAINS LIVE. ***"), std::string::npos);

  // While it runs a second start is refused before anything is written.
  unlink("game/netlist.txt");
  launch_game();
  EXPECT_FALSE(file_exists_here("game/netlist.txt"));

  write_file("game/release", "");
  wait_game_end();
  EXPECT_TRUE(file_exists_here("game/released")) << "the launcher waited for the game";
  // A copy in the maps folder comes first.
  mkdir("maps", 0755);
  text_copy(g_settings.maps_dir, 260, "maps");
  write_file("maps/E1L1.MAP", "map");
  char found[320];
  ASSERT_TRUE(launch_find_map("game", found, sizeof found));
  EXPECT_EQ(found, dir + "/maps/E1L1.MAP") << "the game, in its own folder, opens it too";
  std::vector<std::string> ran = ran_lines();
  std::vector<std::string> expected = {dir + "/game", "-map", dir + "/game/E1L1.MAP", "-name", "DUKE",
                                       "-q", "two words", "", "-net", "netlist.txt"};
  EXPECT_EQ(ran, expected);
  std::string log = chat_text();
  EXPECT_NE(log.find("*** GAME ENDED. exit code=0 ***\n*** READY-TOGGLE TO REPLAY. ***\n"),
            std::string::npos);
  EXPECT_EQ(log.find("closed with an error"), std::string::npos);
  EXPECT_STREQ(g_status_line, "GAME ENDED. EXIT CODE=0");
  log_clear(&chat_log);
  watch_game_exit();
  EXPECT_EQ(chat_log.count, 0);
}

// PLAY is refused while the game could not start here, with the file and what to do from
// where the player is; with both files there it is allowed and says nothing.
TEST_F(LaunchGameTest, ReadyNeedsTheExecutableAndTheGameData) {
  struct Case {
    bool exe, grp;
    ReadyFrom from;
    const char* said;
    const char* status;
  } cases[] = {
      {false, true, READY_FROM_LOBBY,
       "!! cannot mark ready: game executable not found: \"game/duke3d\" !!\n"
       "!! click [ BROWSE ] beside [ PORT ] at the top of this lobby",
       "NOT READY: EXECUTABLE NOT FOUND: game/duke3d"},
      {true, false, READY_FROM_LOBBY, "(the game data) not found in game !!\n!! Copy DUKE3D.GRP",
       "NOT READY: DUKE3D.GRP NOT FOUND IN game"},
      {true, false, READY_FROM_CONSOLE, "that folder, then join again.", nullptr},
      {false, false, READY_FROM_CONSOLE, "!! join again with the path of your Duke3D port", nullptr},
      {true, true, READY_FROM_LOBBY, nullptr, "READY."},
  };
  for (const Case& c : cases) {
    unlink("game/duke3d");
    unlink("game/DUKE3D.GRP");
    if (c.exe) write_file("game/duke3d", "", 0755);
    if (c.grp) write_file("game/DUKE3D.GRP", "");
    log_clear(&chat_log);
    status_set("READY.");
    EXPECT_EQ(game_files_allow_ready(c.from), c.said == nullptr) << c.exe << c.grp;
    if (c.said) {
      EXPECT_NE(chat_text().find(c.said), std::string::npos) << chat_text();
    } else {
      EXPECT_EQ(chat_log.count, 0) << chat_text();
    }
    if (c.status) {
      EXPECT_STREQ(g_status_line, c.status);
    }
  }
}

// A console host replays with "go", so its terminal says that instead of the window's way.
TEST_F(LaunchGameTest, ReportsExitCodesAndSignals) {
  struct Case {
    const char* tail;
    int console;
    const char* ended;
    const char* replay;
  } cases[] = {
      {"exit 3\n", 0, "*** GAME ENDED. exit code=3 ***", "*** READY-TOGGLE TO REPLAY. ***"},
      {"kill -TERM $$\n", 0, "*** GAME ENDED. exit code=143 ***", "*** READY-TOGGLE TO REPLAY. ***"},
      {"exit 3\n", 1, "*** GAME ENDED. exit code=3 ***", "*** TYPE go TO REPLAY. ***"},
  };
  for (const Case& c : cases) {
    install_game(c.tail);
    log_clear(&chat_log);
    g_app.console_attached = c.console;
    launch_game();
    ASSERT_EQ(g_lobby.game_running, 1) << chat_text();
    wait_game_end();
    g_app.console_attached = 0;
    std::string log = chat_text();
    EXPECT_NE(log.find(std::string(c.ended) + "\n" + c.replay + "\n"
                       "!! duke3d closed with an error.\n"
                       "!! Check DUKE3D.GRP, map file, netlist.txt, sound/video config, and "
                       "firewall.\n"),
              std::string::npos)
        << log;
  }
}

TEST_F(LaunchGameTest, WindowsProgramRunsThroughWine) {
  write_file("game/duke3d", "MZ\x90\x00 a windows game", 0644);
  write_file("game/DUKE3D.GRP", "");
  mkdir("bin", 0755);
  write_file("bin/wine", std::string(kRecordingGame) + "exit 0\n", 0755);
  const std::string runners[] = {"", dir + "/bin/wine"};
  for (const std::string& runner : runners) {
    setenv("TALVEX_WINE", runner.c_str(), 1);
    setenv("PATH", runner.empty() ? (dir + "/bin:/usr/bin:/bin").c_str() : "/usr/bin:/bin", 1);
    unlink("bin/wine.ran");
    log_clear(&chat_log);
    launch_game();
    ASSERT_EQ(g_lobby.game_running, 1) << chat_text() << g_status_line;
    wait_game_end();
    std::vector<std::string> expected = {dir + "/game", dir + "/game/duke3d", "-name", "DUKE",
                                         "-net", "netlist.txt"};
    EXPECT_EQ(ran_lines("bin/wine.ran"), expected);
  }
}

}  // namespace
