// Whole matches between the Windows build under Wine and the Linux launcher over
// loopback, in console mode: the Windows launcher starts the stand-in game built for
// Windows (CreateProcessW, in the game's folder, with netlist.txt and the composed command
// line) and reports its exit code; the game exits 0 only when it traded datagrams with
// the Linux side's game. Skipped with the reason when there is no Windows build.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/launcher_process.h"
#include "support/match_lan.h"
#include "support/private_network.h"
#include "support/terminal_io.h"
#include "support/windows_build.h"

namespace {

const char kEnded[] = "*** GAME ENDED. exit code=0 ***";
// Two games on one machine need two UDP ports.
const char kHostGamePort[] = "23513";
const char kJoinGamePort[] = "23613";
// Wine starts slowly on a loaded machine; these bound waits for lines, they time nothing.
const int kWineStartMs = 60000;
const int kMatchMs = 60000;

// The Windows game sits in a folder whose name is outside any ANSI code page, as a
// player's user folder may be.
const char kWindowsGameFolder[] = "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";  // Łódź ゲーム

struct Side {
  LauncherProcess p;
  std::string game;  // Unix path of the stand-in game
  bool windows;
  std::string game_dir() const { return p.dir() + "/" + (windows ? kWindowsGameFolder : "game"); }
  std::string game_arg() const { return windows ? windows_path(game) : game; }
  bool start(const std::vector<std::string>& args, const char* game_port) {
    std::vector<std::string> env = {std::string("TALVEX_GAME_PORT=") + game_port};
    return windows ? start_windows_launcher(&p, args, env) : p.start(args, env);
  }
};

void play_match(bool windows_hosts) {
  PrivateNetwork net;  // the console host always listens on TCP 23514
  std::string why;
  if (!windows_build_ready(&why)) GTEST_SKIP() << why;
  wait_wine_server();  // a server started elsewhere would hold the sockets in its network
  Side host{{}, "", windows_hosts};
  Side join{{}, "", !windows_hosts};
  host.game = host.windows ? install_windows_test_game(host.p, kWindowsGameFolder) : install_test_game(host.p);
  join.game = join.windows ? install_windows_test_game(join.p, kWindowsGameFolder) : install_test_game(join.p);
  ASSERT_FALSE(host.game.empty() || join.game.empty());

  ASSERT_TRUE(host.start({"host", host.game_arg(), "-name", "Ann"}, kHostGamePort));
  ASSERT_TRUE(host.p.wait_log("*** HOSTING ON", kWineStartMs))
      << host.p.log() << host.p.stdout_text() << host.p.stderr_text();
  ASSERT_TRUE(join.start({"join", "127.0.0.1", join.game_arg(), "-name", "Bob"}, kJoinGamePort));
  ASSERT_TRUE(host.p.wait_log("-- Bob ACTIVATED PLAY --", kWineStartMs))
      << host.p.log() << join.p.log() << join.p.stderr_text();
  host.p.type("go\n");
  // The two stand-in games are different programs, so the host is warned once that the
  // files differ and starts with a second go.
  ASSERT_TRUE(host.p.wait_log("!! NOT THE SAME FILES: Bob - type go again to start anyway !!",
                              kMatchMs))
      << host.p.log();
  host.p.type("go\n");
  EXPECT_TRUE(host.p.wait_stdout("[HOST] starting match with 2 players", kMatchMs))
      << host.p.stdout_text();
  EXPECT_TRUE(host.p.wait_log(kEnded, kMatchMs)) << host.p.log();
  EXPECT_TRUE(join.p.wait_log(kEnded, kMatchMs)) << join.p.log();

  // Each game ran in its own folder, with the peer list written there and the command
  // line the launcher composed, ending in the network switch.
  EXPECT_EQ(read_file(host.game_dir() + "/netlist.txt"),
            std::string("interface 0.0.0.0:") + kHostGamePort + "\r\nmode peer\r\nallow 127.0.0.1:" +
                kJoinGamePort + "\r\n");
  EXPECT_EQ(read_file(join.game_dir() + "/netlist.txt"),
            std::string("interface 0.0.0.0:") + kJoinGamePort + "\r\nmode peer\r\nallow 127.0.0.1:" +
                kHostGamePort + "\r\n");
  for (const Side* s : {&host, &join}) {
    std::string args = read_file(s->game_dir() + "/test_game_args.txt");
    std::string folder = s->windows ? windows_path(s->game_dir()) : s->game_dir();
    EXPECT_EQ(args.rfind(folder + "\n", 0), 0u) << args;
    EXPECT_NE(args.find("-net\nnetlist.txt\n"), std::string::npos) << args;
    EXPECT_EQ(args.size() - args.rfind("-net\nnetlist.txt\n"), 17u) << args;
  }

  host.p.type("quit\n");
  EXPECT_EQ(host.p.stop(0, 20000), 0) << host.p.stderr_text();
  join.p.type("quit\n");
  EXPECT_EQ(join.p.stop(0, 20000), 0) << join.p.stderr_text();
  wait_wine_server();
}

TEST(E2eWindows, WindowsHostPlaysAMatchWithALinuxJoiner) { play_match(true); }

// A Windows host whose game cannot start says why in words, writes no half peer list and
// keeps the lobby open.
TEST(E2eWindows, GameThatCannotStartIsReportedInWords) {
  PrivateNetwork net;
  std::string why;
  if (!windows_build_ready(&why)) GTEST_SKIP() << why;
  wait_wine_server();
  struct Case {
    const char* what;
    void (*spoil)(const std::string& game_dir);
    const char* said;
  } cases[] = {
      {"missing", [](const std::string& d) { std::filesystem::remove(d + "/duke3d.exe"); },
       "!! ERROR: executable not found: "},
      {"not a program",
       [](const std::string& d) {
         std::filesystem::remove(d + "/duke3d.exe");
         std::ofstream(d + "/duke3d.exe") << "MZ but no program follows\n";
       },
       "LAUNCH FAILED: "},
      {"folder not writable",
       [](const std::string& d) { std::filesystem::create_directory(d + "/netlist.txt"); },
       "ERROR: COULD NOT WRITE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Side host{{}, "", true};
    Side join{{}, "", false};
    host.game = install_windows_test_game(host.p, kWindowsGameFolder);
    join.game = install_test_game(join.p);
    ASSERT_FALSE(host.game.empty() || join.game.empty());
    ASSERT_TRUE(host.start({"host", host.game_arg(), "-name", "Ann"}, kHostGamePort));
    ASSERT_TRUE(host.p.wait_log("*** HOSTING ON", kWineStartMs)) << host.p.stderr_text();
    ASSERT_TRUE(join.start({"join", "127.0.0.1", join.game_arg(), "-name", "Bob"}, kJoinGamePort));
    ASSERT_TRUE(host.p.wait_log("-- Bob ACTIVATED PLAY --", kWineStartMs)) << host.p.log();
    c.spoil(host.game_dir());
    host.p.type("go\n");
    host.p.wait_log("!! NOT THE SAME FILES: ", 5000);
    host.p.type("go\n");
    EXPECT_TRUE(host.p.wait_stdout(c.said, kMatchMs)) << host.p.stdout_text() << host.p.log();
    // The reason is in words, not a bare error number.
    std::string out = host.p.stdout_text();
    EXPECT_EQ(out.find(": (error"), std::string::npos) << out;
    EXPECT_EQ(out.find("%1"), std::string::npos) << out;
    EXPECT_EQ(read_file(host.game_dir() + "/test_game_args.txt"), "");
    if (std::filesystem::is_regular_file(host.game_dir() + "/netlist.txt")) {
      EXPECT_NE(read_file(host.game_dir() + "/netlist.txt"), "");
    }
    host.p.type("quit\n");
    EXPECT_EQ(host.p.stop(0, 20000), 0) << host.p.stderr_text();
    join.p.type("quit\n");
    join.p.stop(0, 20000);
    wait_wine_server();
  }
}

TEST(E2eWindows, LinuxHostPlaysAMatchWithAWindowsJoiner) { play_match(false); }

// Console mode typed into Wine's cmd.exe on a terminal, as a player types it: the bare
// name runs talvex-launcher.com, so cmd waits for the match (its prompt comes back only
// after quit) and gets the exit code, the keys reach the launcher alone, and the console
// has its code page back afterwards. (Wine's console turns each byte typed on its Unix
// terminal into a key of its own, so letters beyond ASCII cannot be typed this way.)
TEST(E2eWindows, ConsoleModeFromCmdOwnsTheConsoleUntilQuit) {
  PrivateNetwork net;
  std::string why;
  if (!windows_build_ready(&why)) GTEST_SKIP() << why;
  wait_wine_server();
  std::string dir = make_temp_dir("wincmd");
  std::string entry = windows_path(std::string(TALVEX_SOURCE_DIR) + "/build-win/talvex-launcher");
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const char* off[] = {"TALVEX_PUBLIC_IP_V4", "TALVEX_PUBLIC_IP_V6", "TALVEX_RESOLVER_V4",
                         "TALVEX_RESOLVER_V6", "TALVEX_IRC_SERVER", "TALVEX_IRC_PORT"};
    for (const char* v : off) setenv(v, "", 1);
    setenv("TALVEX_UPNP", "0", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (!std::getenv("WINEPREFIX")) {
      setenv("WINEPREFIX", (std::string(TALVEX_SOURCE_DIR) + "/build-win/wine").c_str(), 1);
    }
    execl("/usr/lib/wine/wine64", "wine64", "cmd.exe", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  std::string seen;
  auto type = [&](const std::string& keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  };
  // Wine draws its console with cursor moves between words: compare the words alone, in
  // what arrived from position from on.
  auto wait_words = [&](const std::string& words, size_t from = 0) {
    std::string plain;
    for (int waited = 0; waited < kWineStartMs; waited += 200) {
      read_until(master, &seen, "\x01never", 200);
      plain.clear();
      for (size_t i = from; i < seen.size(); ++i) {
        if (seen[i] == '\x1b') {
          size_t end = seen.find_first_of("ABCDGHJKhlm", i);
          if (end == std::string::npos) break;
          if (seen[end] == 'C') plain += ' ';
          i = end;
        } else if (seen[i] != '\r') {
          plain += seen[i];
        }
      }
      if (plain.find(words) != std::string::npos) return true;
    }
    ADD_FAILURE() << "no \"" << words << "\" in:\n" << plain;
    return false;
  };
  ASSERT_TRUE(wait_words(">"));
  // Wine's console shows the prompt a moment before it takes the terminal out of line
  // mode; keys typed in that moment are the terminal's, not cmd's.
  for (int waited = 0; waited < kWineStartMs; waited += 50) {
    termios mode{};
    if (tcgetattr(master, &mode) == 0 && !(mode.c_lflag & ICANON)) break;
    usleep(50000);
  }
  type("chcp\r");
  ASSERT_TRUE(wait_words("Active code page: 437"));
  type(entry + " host duke3d -name Ann\r");
  ASSERT_TRUE(wait_words("type 'quit' + ENTER to exit, or close this window."));
  size_t banner_at = seen.size();
  type("who\r");
  ASSERT_TRUE(wait_words("1 player in lobby:", banner_at));
  // The launcher echoed the keys: cmd did not read them as a command of its own.
  EXPECT_EQ(seen.find("is not recognized", banner_at), std::string::npos) << seen;
  // The next command comes in the same burst as "quit": it is cmd's, not chat.
  type("quit\recho code %errorlevel%\r");
  ASSERT_TRUE(wait_words("quit requested"));
  EXPECT_TRUE(wait_words("code 0"));
  EXPECT_EQ(seen.find("<Ann> echo"), std::string::npos) << seen;
  size_t second_chcp = seen.size();
  type("chcp\r");
  EXPECT_TRUE(wait_words("Active code page: 437", second_chcp));
  EXPECT_EQ(seen.find("65001", second_chcp), std::string::npos) << seen.substr(second_chcp);
  type("exit\r");
  int status = 0;
  for (int waited = 0; waited < 20000 && waitpid(pid, &status, WNOHANG) == 0; waited += 50) usleep(50000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(master);
  std::filesystem::remove_all(dir);
  wait_wine_server();
}

}  // namespace
