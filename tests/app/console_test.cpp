// Console mode in a child process whose standard input is a pipe or a pseudo-terminal,
// driven like the frame loop drives it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "console/console.h"
#include "lobby/player_table.h"
#include "platform/sleep.h"
#include "platform/text_copy.h"
#include "support/launcher_process.h"
#include "support/terminal_io.h"

namespace {

void on_term(int) { g_app.running = 0; }

// Standard input has reached its end (the test closed its side).
bool input_ended() {
  pollfd p = {0, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

// What the child does: a lobby as the test sets it up, then frames until quit (a minute at
// most). Once its input has ended and a whole frame has read that end, it says whether it
// is still running, so a test can tell "stayed" from "not yet noticed".
[[noreturn]] void run_console_frames(const std::function<void()>& setup) {
  signal(SIGTERM, on_term);  // the window layer turns SIGTERM into a normal quit
  table_init();
  g_lobby = LobbyState{};
  g_app = AppState{};
  setup();
  console_start();
  int end_seen = 0;  // frames since the end of input was first seen
  for (int frame = 0; frame < 6000 && g_app.running; ++frame) {
    console_poll();
    if (end_seen == 1 && g_app.running) std::printf("[test] still running after end of input\n");
    std::fflush(stdout);
    if (end_seen > 0 || input_ended()) ++end_seen;
    platform_sleep_ms(10);
  }
  console_stop();
  std::exit(g_app.running ? 1 : 0);
}

void host_with(const char* second_player) {
  g_app.cli_host_request = 1;
  g_lobby.hosting = 1;
  int me = slot_alloc();
  text_copy(g_players.slots[me].name, 24, "Ann");
  g_players.slots[me].is_local = 1;
  g_lobby.my_index = me;
  text_copy(g_settings.player_name, sizeof g_settings.player_name, "Ann");
  if (second_player) {
    int other = slot_alloc();
    text_copy(g_players.slots[other].name, 24, second_player);
  }
}

struct ConsoleChild {
  pid_t pid = -1;
  int in = -1;   // what the test types
  int out = -1;  // what the console prints
  std::string seen;

  bool wait_for(const std::string& needle) { return read_until(out, &seen, needle, 30000); }
  void type(const std::string& text) {
    ASSERT_EQ(write(in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  int wait_exit() {
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      platform_sleep_ms(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
  }
};

ConsoleChild start_on_pipes(const std::function<void()>& setup) {
  int to_child[2];
  int from_child[2];
  EXPECT_EQ(pipe(to_child), 0);
  EXPECT_EQ(pipe(from_child), 0);
  fflush(stdout);
  ConsoleChild c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    close(to_child[1]);
    close(from_child[0]);
    run_console_frames(setup);
  }
  close(to_child[0]);
  close(from_child[1]);
  c.in = to_child[1];
  c.out = from_child[0];
  return c;
}

ConsoleChild start_on_terminal(const std::function<void()>& setup, int* master) {
  fflush(stdout);
  ConsoleChild c;
  c.pid = forkpty(master, nullptr, nullptr, nullptr);
  if (c.pid == 0) run_console_frames(setup);
  c.in = *master;
  c.out = *master;
  return c;
}

TEST(ConsolePipe, CommandsAndTheirOutput) {
  ConsoleChild c = start_on_pipes([] { host_with("Bob\x1b[2J"); });
  ASSERT_TRUE(c.wait_for("[HOST] type 'quit' + ENTER to exit, or close this window.\n"));
  EXPECT_EQ(c.seen,
            "\n=== TalvexLauncher CLI mode ===\n"
            "[HOST] starting on port 23514 \xE2\x80\x94 waiting for peers\n"
            "[HOST] type 'go' + ENTER to start the match,\n"
            "[HOST] type 'quit' + ENTER to exit, or close this window.\n");
  c.seen.clear();
  // A peer's name is data: its escape sequence reaches the terminal as "?".
  c.type("WHO\r\n");
  ASSERT_TRUE(c.wait_for("2) "));
  ASSERT_TRUE(c.wait_for("\n       2) Bob?[2J\n"));
  EXPECT_EQ(c.seen, "WHO\n[CLI] 2 players in lobby:\n       1) Ann  [you]\n       2) Bob?[2J\n");
  c.seen.clear();
  // Any line that is no command is chat, as is "say TEXT"; the lobby's own chat line is
  // what the terminal shows.
  c.type("\ngo now\nxy\bz\nSAY go\n");
  ASSERT_TRUE(c.wait_for("<Ann> go\n"));
  EXPECT_EQ(c.seen,
            "\ngo now\n[LOBBY] <Ann> go now\n"
            "xy\b \bz\n[LOBBY] <Ann> xz\n"
            "SAY go\n[LOBBY] <Ann> go\n");
  c.seen.clear();
  c.type("say \nwho\n");  // nothing to say: nothing sent
  ASSERT_TRUE(c.wait_for("2) Bob?[2J\n"));
  EXPECT_EQ(c.seen.rfind("say \nwho\n[CLI] 2 players", 0), 0u) << c.seen;
  c.seen.clear();
  c.type("Exit\n");
  ASSERT_TRUE(c.wait_for("[CLI] quit requested \xE2\x80\x94 exiting.\n"));
  EXPECT_EQ(c.wait_exit(), 0);
  close(c.in);
  close(c.out);
}

TEST(ConsolePipe, GoNeedsAHostWithPeersAndEndOfInputIsNoQuit) {
  ConsoleChild host_alone = start_on_pipes([] { host_with(nullptr); });
  host_alone.type("list\ngo\n");
  ASSERT_TRUE(host_alone.wait_for("[HOST] cannot start: need at least 1 peer\n"));
  EXPECT_NE(host_alone.seen.find("[CLI] 1 player in lobby:\n       1) Ann  [you]\n"),
            std::string::npos);
  close(host_alone.in);  // end of input: the console stays until told otherwise
  EXPECT_TRUE(host_alone.wait_for("[test] still running after end of input\n"));
  kill(host_alone.pid, SIGTERM);
  EXPECT_EQ(host_alone.wait_exit(), 0);
  close(host_alone.out);

  ConsoleChild client = start_on_pipes([] {
    g_app.cli_join_request = 1;
    g_lobby.my_index = 0;
  });
  ASSERT_TRUE(client.wait_for("[JOIN] connecting to host...\n"));
  client.type("go\n");
  ASSERT_TRUE(client.wait_for("[CLI] 'go' is only valid for the host.\n"));
  client.type("hello\n");  // chat before the greeting would be dropped by the host
  ASSERT_TRUE(client.wait_for("[CLI] not in a lobby (yet): nothing sent.\n"));
  ConsoleChild host_busy = start_on_pipes([] {
    host_with("Bob");
    g_lobby.game_running = 1;
  });
  host_busy.type("go\n");
  ASSERT_TRUE(host_busy.wait_for("[CLI] 'go' is only valid for the host.\n"));
  // The match starts in a folder of its own: the launch writes its peer list beside the
  // (here unset) game, i.e. into the working directory.
  static std::string workdir;
  workdir = make_temp_dir("console");
  ConsoleChild host_ready = start_on_pipes([] {
    host_with("Bob");
    if (chdir(workdir.c_str()) != 0) std::exit(3);
    std::atexit([] { std::printf("[test] launch: %s\n", g_status_line); });
  });
  host_ready.type("go\n");
  ASSERT_TRUE(host_ready.wait_for("[HOST] starting match with 2 players\n"));
  for (ConsoleChild* c : {&client, &host_busy, &host_ready}) {
    c->type("quit\n");
    EXPECT_EQ(c->wait_exit(), 0);
    close(c->in);
  }
  // Bob has no address, so the launch stops at an empty peer list.
  EXPECT_TRUE(host_ready.wait_for("[test] launch: ABORTED: no peers in netlist.txt\n"))
      << host_ready.seen;
  EXPECT_EQ(read_file(workdir + "/netlist.txt"), "interface 0.0.0.0:23513\r\nmode peer\r\n");
  for (ConsoleChild* c : {&client, &host_busy, &host_ready}) close(c->out);
  std::filesystem::remove_all(workdir);
}

// Letters beyond ASCII come as UTF-8 bytes: kept whole (or dropped whole at the limit),
// erased whole by Backspace; bytes that are no UTF-8 never reach the peers.
TEST(ConsolePipe, LettersBeyondAsciiAreKeptWhole) {
  ConsoleChild c = start_on_pipes([] { host_with("Bob"); });
  ASSERT_TRUE(c.wait_for("close this window.\n"));
  struct Case {
    std::string typed;
    std::string said;
  } cases[] = {
      {"say hallo gr\xC3\xBC\xC3\x9F" "e", "hallo gr\xC3\xBC\xC3\x9F" "e"},
      {"a\xC3\x9F\x7f" "b", "ab"},
      {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
      // a cut letter, a stray continuation byte, an overlong form, a UTF-16 surrogate
      {"x\xC3(\x80\xC0\xAF\xED\xA0\x80y", "x(y"},
      {std::string(62, 'a') + "\xC3\xBC" "b", std::string(62, 'a') + "b"},
  };
  for (const Case& k : cases) {
    c.seen.clear();
    c.type(k.typed + "\n");
    ASSERT_TRUE(c.wait_for("[LOBBY] <Ann> " + k.said + "\n")) << c.seen;
  }
  c.type("quit\n");
  EXPECT_EQ(c.wait_exit(), 0);
  close(c.in);
  close(c.out);
}

// "-map NAME" finds NAME or NAME.map in the maps folder; a name it cannot find is told on
// the terminal, under the banner.
TEST(ConsolePipe, MapFromTheCommandLineIsFoundOrTheTerminalSaysWhy) {
  static std::string workdir;
  static const char* typed;
  workdir = make_temp_dir("console-map");
  std::filesystem::create_directories(workdir + "/game/maps");
  std::ofstream(workdir + "/game/maps/tiny.map") << "map";
  struct Case {
    const char* typed;
    const char* said;
  } cases[] = {
      {"tiny", "[LOBBY] -- MAP SELECTED: tiny.map --\n"},
      {"tiny.map", "[LOBBY] -- MAP SELECTED: tiny.map --\n"},
      {"nope", "[LOBBY] !! -map nope: no such map in the maps folder (game/maps) - no map selected !!\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    typed = k.typed;
    ConsoleChild c = start_on_pipes([] {
      if (chdir(workdir.c_str()) != 0) std::exit(3);
      settings_reset_defaults();
      const char* argv[] = {"talvex-launcher", "host", "game/duke3d", "-map", typed};
      command_line_apply(5, const_cast<char**>(argv));
    });
    ASSERT_TRUE(c.wait_for("close this window.\n"));
    EXPECT_TRUE(c.wait_for(k.said)) << c.seen;
    c.type("quit\n");
    EXPECT_EQ(c.wait_exit(), 0);
    close(c.in);
    close(c.out);
  }
  std::filesystem::remove_all(workdir);
}

TEST(ConsoleTerminal, KeysEchoEraseLimitAndModeRestored) {
  const char* endings[] = {"quit", "SIGTERM"};
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    int master = -1;
    ConsoleChild c = start_on_terminal([] { host_with("Bob"); }, &master);
    ASSERT_TRUE(c.wait_for("close this window.\r\n"));
    EXPECT_EQ(pty_line_modes(master), 0u);
    c.seen.clear();
    // 70 keys keep 63; Backspace (DEL from a terminal) then removes the 63rd.
    c.type(std::string(70, 'a') + "\x7f" + "\r");
    ASSERT_TRUE(c.wait_for("a\r\n"));
    EXPECT_EQ(c.seen, std::string(63, 'a') + "\b \b\r\n[LOBBY] <Ann> " + std::string(62, 'a') +
                          "\r\n");
    // A letter of two bytes is echoed whole and erased with one Backspace.
    c.seen.clear();
    c.type("gr\xC3\xBC\xC3\x9F\x7f" "e\r");
    ASSERT_TRUE(c.wait_for("<Ann> gr\xC3\xBC" "e\r\n")) << c.seen;
    EXPECT_EQ(c.seen, "gr\xC3\xBC\xC3\x9F\b \be\r\n[LOBBY] <Ann> gr\xC3\xBC" "e\r\n");
    if (std::string(ending) == "quit") {
      c.type("quit\r");
    } else {
      kill(c.pid, SIGTERM);
    }
    EXPECT_EQ(c.wait_exit(), 0);
    EXPECT_EQ(pty_line_modes(master), static_cast<tcflag_t>(ICANON | ECHO));
    close(master);
  }
}

TEST(ConsoleAutoReady, OnceInTheLobbyAndOnlyAfterTheGreeting) {
  table_init();
  g_lobby = LobbyState{};
  g_app = AppState{};
  g_app.cli_auto_ready = 1;
  console_auto_ready();
  EXPECT_EQ(g_app.cli_ready_done, 0);  // not in a lobby yet
  g_lobby.my_index = slot_alloc();
  g_app.screen = LOBBY;
  console_auto_ready();
  EXPECT_EQ(g_app.cli_ready_done, 0);  // named by the table, HELLO not sent yet
  g_lobby.hello_sent = 1;
  console_auto_ready();
  EXPECT_EQ(g_app.cli_ready_done, 1);
  table_init();
  g_lobby = LobbyState{};
  g_app = AppState{};
}

}  // namespace
