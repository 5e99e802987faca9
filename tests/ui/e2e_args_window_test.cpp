// The arguments editor, the bit picker and the executable and schema dialogs in a real
// window under Xvfb, with real launchers around it in private network namespaces. What
// the form did is observed outside the window: the lines on the wire, the other
// launchers' logs, the stand-in game's command line and the saved settings.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/launcher_process.h"
#include "support/line_peer.h"
#include "support/match_lan.h"
#include "support/netns_lan.h"
#include "support/x_window.h"
#include "ui/kit.h"
#include "ui/screens/bit_picker_rules.h"

namespace {
const char kHostAddress[] = "10.77.0.1";
const char kPickerHint[] = "// tick the rules you want - the number is computed for you";

std::string example(const char* name) {
  return std::string(TALVEX_SOURCE_DIR) + "/examples/" + name;
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls a file (hang guard only) until it holds needle.
bool wait_file(const std::string& path, const std::string& needle, int timeout_ms = 20000) {
  for (int waited = 0; waited <= timeout_ms; waited += 50) {
    if (read_file(path).find(needle) != std::string::npos) return true;
    pause_ms(50);
  }
  return false;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::trunc) << text;
}

// A game folder: the stand-in game under the given name and an empty DUKE3D.GRP.
std::string game_folder(const std::string& dir, const std::string& exe_name) {
  mkdir(dir.c_str(), 0755);
  std::string exe = dir + "/" + exe_name;
  if (symlink(test_game_binary().c_str(), exe.c_str()) != 0) return "";
  write_text(dir + "/DUKE3D.GRP", "");
  return exe;
}

// The stand-in for zenity: records its arguments, answers with the first line of its
// answer file, or cancels (status 1) when that file is empty.
struct DialogStandIn {
  std::string script, answer, log;
  explicit DialogStandIn(const std::string& dir)
      : script(dir + "/dialog.sh"), answer(dir + "/dialog.answer"), log(dir + "/dialog.log") {
    write_text(script, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + log + "'\necho >> '" + log +
                           "'\na=$(head -n 1 '" + answer + "')\n[ -n \"$a\" ] || exit 1\n" +
                           "printf '%s\\n' \"$a\"\n");
    chmod(script.c_str(), 0755);
  }
  std::string env() const { return "TALVEX_DIALOG=" + script; }
  void will_answer(const std::string& path) const { write_text(answer, path); }
  int calls() const {
    std::string text = read_file(log);
    int n = 0;
    for (char c : text) n += c == '\n' ? 1 : 0;
    return n;
  }
  // Waits until the dialog ran count times, then leaves the launcher a few frames to
  // apply the answer.
  bool wait_calls(int count) const {
    for (int waited = 0; waited <= 10000; waited += 50) {
      if (calls() >= count) {
        pause_ms(400);
        return true;
      }
      pause_ms(50);
    }
    return false;
  }
};

// A scripted player in host 2's namespace that records every line the lobby sends it.
struct WireRecorder {
  pid_t pid = -1;
  std::string path;
  bool start(const NetnsLan& lan, const std::string& file) {
    path = file;
    pid = fork();
    if (pid != 0) return pid > 0;
    int ns = open(("/var/run/netns/" + lan.ns(2)).c_str(), O_RDONLY);
    if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(2);
    LinePeer peer;
    if (!peer.connect(kHostAddress, 23514)) _exit(3);
    peer.send_line("HELLO DUKE3DLOBBY/2 Wire 23513 - duke3d");
    std::ofstream out(file, std::ios::app);
    std::string line;
    for (int idle = 0; idle < 120;) {
      if (!peer.read_line(&line, 1000)) {
        if (!peer.connected()) break;
        ++idle;
        continue;
      }
      out << line << "\n" << std::flush;
      if (line.rfind("PING ", 0) == 0) peer.send_line("PONG " + line.substr(5));
    }
    _exit(0);
  }
  ~WireRecorder() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The editor's places (window coordinates).
int row_y(int row) { return 131 + 50 * row; }
const int kCheckX = 50;
const int kApplyX = 99, kApplyY = 543;
const int kJsonX = 520, kOpenX = 462, kArgsButtonY = 457;
const int kPortX = 860, kPortY = 38;

// Where the bit picker puts an option of an entry, from the same fonts the launcher
// opens and the same layout rules.
struct PickerPlaces {
  BitPickerLayout layout{};
  int box_x = 0, box_y = 0;
  bool measure(const std::vector<std::string>& labels, const std::string& title) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
    TTF_Font* ui = font_open(16);
    TTF_Font* small = font_open(13);
    if (!ui || !small) return false;
    int widest = 0;
    for (const std::string& l : labels) {
      int w = 0, h = 0;
      TTF_SizeUTF8(ui, l.c_str(), &w, &h);
      widest = w > widest ? w : widest;
    }
    int title_w = 0, hint_w = 0, h = 0;
    TTF_SizeUTF8(small, title.c_str(), &title_w, &h);
    TTF_SizeUTF8(ui, kPickerHint, &hint_w, &h);
    TTF_CloseFont(ui);
    TTF_CloseFont(small);
    layout = bit_picker_layout(static_cast<int>(labels.size()), widest, title_w, hint_w);
    box_x = (900 - layout.box_w) / 2;
    box_y = (620 - layout.box_h) / 2;
    return true;
  }
  int option_x(int i) const { return box_x + 24 + bit_picker_column(layout, i) * layout.column_width + 40; }
  int option_y(int i) const { return box_y + 64 + bit_picker_row(layout, i) * 26 + 8; }
  int done_x() const { return box_x + layout.box_w - 84; }
  int buttons_y() const { return box_y + layout.box_h - 26; }
};

std::string skip_reason(NetnsLan* lan, XSession* x) {
  std::string missing = x_tools_missing();
  if (!missing.empty()) return missing + " is not installed (tools/packages.sh installs it)";
  std::string why;
  if (!lan->create(3, &why)) return why;
  if (!x->start()) return "Xvfb did not report a display";
  return "";
}

std::vector<std::string> with(std::vector<std::string> env, const std::string& more) {
  env.push_back(more);
  return env;
}
}  // namespace

// The host fills the shared form: two ticks, a typed value and two rules in the bit
// picker. A player on the wire gets exactly that text and the game mode, and after "go"
// another player's game is started with it.
TEST(E2eArgsWindow, HostFormReachesEveryPlayerAndTheirGame) {
  NetnsLan lan;
  XSession x;
  std::string skip = skip_reason(&lan, &x);
  if (!skip.empty()) GTEST_SKIP() << skip;

  LauncherProcess host;
  DialogStandIn dialog(host.dir());
  dialog.will_answer(example("team_port_args.json"));
  std::string host_exe = game_folder(host.dir() + "/game", "duke3d");
  ASSERT_TRUE(host.start({"host", host_exe, "-name", "Ann"}, with(x.env(), dialog.env()),
                         lan.wrapper(1)));
  ASSERT_TRUE(host.wait_log("*** HOSTING ON", 10000)) << host.log() << host.stderr_text();
  LauncherWindow win(x, host);
  ASSERT_TRUE(win.find()) << host.stderr_text();

  WireRecorder wire;
  std::string wire_file = host.dir() + "/wire.txt";
  ASSERT_TRUE(wire.start(lan, wire_file));
  ASSERT_TRUE(host.wait_log("Wire", 10000)) << host.log();
  LauncherProcess bob;
  std::string bob_exe = game_folder(bob.dir() + "/game", "duke3d");
  ASSERT_TRUE(bob.start({"join", kHostAddress, bob_exe, "-name", "Bob"}, {}, lan.wrapper(3)));
  ASSERT_TRUE(host.wait_log("Bob", 10000)) << host.log();

  win.click(kJsonX, kArgsButtonY);  // [JSON]: the schema opens the editor on shared entries
  ASSERT_TRUE(dialog.wait_calls(1));
  EXPECT_NE(read_file(dialog.log).find("Select your port's args schema (.json)"), std::string::npos)
      << read_file(dialog.log);

  win.replace_text(300, row_y(2) + 21, "5");  // level
  win.click(418, row_y(4) + 21);              // the rules' [ BITS ]
  PickerPlaces picker;
  ASSERT_TRUE(picker.measure({"No friendly fire", "Team colours on players",
                              "Weapons stay after pickup", "Respawn with full health",
                              "Team mates on the map", "No falling damage",
                              "Exit switch ends the match", "Spawn protection"},
                             "Match rules"));
  win.click(picker.option_x(2), picker.option_y(2));  // 4
  win.click(picker.option_x(5), picker.option_y(5));  // 32
  win.click(picker.done_x(), picker.buttons_y());
  win.click(kCheckX, row_y(7) + 5);  // respawn items
  win.wheel(400, 300, -1);           // one entry down
  win.click(kCheckX, row_y(7) + 5);  // respawn inventory
  win.click(kApplyX, kApplyY);

  const std::string args = "-c4 -v1 -l5 -rules 39 -m -t2 -t3";
  EXPECT_TRUE(wait_file(wire_file, "SETARGS " + args + "\n")) << read_file(wire_file);
  EXPECT_TRUE(wait_file(wire_file, "GAMEMODE Team DukeMatch (spawn)\n")) << read_file(wire_file);

  host.type("go\n");
  std::string bob_args_file = bob.dir() + "/game/test_game_args.txt";
  ASSERT_TRUE(wait_file(bob_args_file, "netlist.txt")) << bob.log();
  std::string bob_args = read_file(bob_args_file);
  EXPECT_NE(bob_args.find("-c4\n-v1\n-l5\n-rules\n39\n-m\n-t2\n-t3\n"), std::string::npos) << bob_args;
  host.type("quit\n");
  EXPECT_EQ(host.stop(0, 5000), 0);
  EXPECT_EQ(bob.stop(15, 5000), 0);
}

// A player joins a locked room: the editor lists only the personal entries, and what it
// applies reaches only this player's game. Choosing another executable loads the schema
// beside it and tells the host; a folder without one and a cancelled dialog follow.
TEST(E2eArgsWindow, PlayerPersonalArgsAndExecutableChoice) {
  NetnsLan lan;
  XSession x;
  std::string skip = skip_reason(&lan, &x);
  if (!skip.empty()) GTEST_SKIP() << skip;

  LauncherProcess ann;
  std::string ann_exe = game_folder(ann.dir() + "/game", "duke3d");
  ASSERT_TRUE(ann.start({"host", ann_exe, "-name", "Ann"}, {}, lan.wrapper(1)));
  ASSERT_TRUE(ann.wait_log("*** HOSTING ON", 10000)) << ann.log();

  LauncherProcess bob;
  DialogStandIn dialog(bob.dir());
  std::string bob_exe = game_folder(bob.dir() + "/game", "duke3d");
  std::string mine_dir = bob.dir() + "/mine";
  std::string mine_exe = game_folder(mine_dir, "mygame.exe");
  write_text(mine_dir + "/Other.json",
             R"({"entries":[{"prefix":"-other","type":"client"},{"prefix":"-x"}]})");
  write_text(mine_dir + "/MYGAME.JSON",
             R"({"entries":[{"prefix":"-mine","type":"client"},{"prefix":"-y"}]})");
  std::string plain_dir = bob.dir() + "/plain";
  std::string plain_exe = game_folder(plain_dir, "plain.exe");
  dialog.will_answer(example("team_port_args.json"));
  ASSERT_TRUE(bob.start({"join", kHostAddress, bob_exe, "-name", "Bob"},
                        with(x.env(), dialog.env()), lan.wrapper(2)));
  ASSERT_TRUE(ann.wait_log("Bob", 10000)) << ann.log() << bob.stderr_text();
  LauncherWindow win(x, bob);
  ASSERT_TRUE(win.find()) << bob.stderr_text();

  win.click(kJsonX, kArgsButtonY);  // a client's schema dialog opens the personal entries
  ASSERT_TRUE(dialog.wait_calls(1));
  win.key("Escape");
  win.click(kOpenX, kArgsButtonY);
  win.click(kCheckX, row_y(0) + 5);  // no sound: the first personal entry
  win.click(kCheckX, row_y(1) + 5);  // no music
  win.click(kApplyX, kApplyY);

  dialog.will_answer(mine_exe);
  win.click(kPortX, kPortY);
  ASSERT_TRUE(dialog.wait_calls(2));
  EXPECT_NE(read_file(dialog.log).find("Select your Duke3D port executable"), std::string::npos);
  EXPECT_TRUE(ann.wait_log("-- Bob switched port to mygame.exe --", 10000)) << ann.log();
  win.click(kOpenX, kArgsButtonY);  // now MYGAME.JSON's personal entry
  win.click(kCheckX, row_y(0) + 5);
  win.click(kApplyX, kApplyY);

  ann.type("go\n");
  ASSERT_TRUE(wait_file(mine_dir + "/test_game_args.txt", "netlist.txt")) << bob.log();
  ASSERT_TRUE(wait_file(ann.dir() + "/game/test_game_args.txt", "netlist.txt")) << ann.log();
  std::string bob_args = read_file(mine_dir + "/test_game_args.txt");
  std::string ann_args = read_file(ann.dir() + "/game/test_game_args.txt");
  EXPECT_NE(bob_args.find("-mine\n-net\n"), std::string::npos) << bob_args;
  EXPECT_EQ(bob_args.find("-other"), std::string::npos) << bob_args;
  for (const char* personal : {"-mine", "-ns", "-nm"}) {
    EXPECT_EQ(ann_args.find(personal), std::string::npos) << ann_args;
  }

  dialog.will_answer(plain_exe);  // no .json beside it
  win.click(kPortX, kPortY);
  ASSERT_TRUE(dialog.wait_calls(3));
  EXPECT_TRUE(ann.wait_log("-- Bob switched port to plain.exe --", 10000)) << ann.log();
  dialog.will_answer("");  // cancelled
  win.click(kPortX, kPortY);
  ASSERT_TRUE(dialog.wait_calls(4));
  EXPECT_EQ(bob.stop(15, 5000), 0);
  EXPECT_NE(read_file(bob.dir() + "/launcher.cfg").find("exe=" + plain_exe), std::string::npos)
      << read_file(bob.dir() + "/launcher.cfg");
  EXPECT_EQ(ann.count_log("switched port to"), 2);
  ann.type("quit\n");
  EXPECT_EQ(ann.stop(0, 5000), 0);
}
