// Hosting, joining, chatting, kicking, starting and sending a map from real launcher
// windows under Xvfb, driven with xdotool; the other side is a real console launcher or a
// scripted lobby peer, and outcomes are read from logs, the wire and files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "lobby/lobby_protocol.h"
#include "support/launcher_process.h"
#include "support/line_peer.h"
#include "support/match_lan.h"
#include "support/x_image.h"
#include "support/x_window.h"
#include "ui/chat_view.h"
#include "ui/theme.h"

namespace {
// Window coordinates of the widgets the flows use.
const int kMenuHostX = 450, kMenuHostY = 250;
const int kMenuJoinX = 450, kMenuJoinY = 314;
const int kHostLobbyPortX = 150, kHostLobbyPortY = 257;
const int kHostGamePortX = 360, kHostGamePortY = 257;
const int kPasswordCheckX = 70, kPasswordCheckY = 420;
const int kPasswordX = 200, kPasswordY = 454;
const int kStartHostingX = 190, kStartHostingY = 573;
const int kJoinGamePortX = 360, kJoinGamePortY = 351;
const int kPasteX = 525, kPasteY = 351;
const int kConnectX = 190, kConnectY = 570;
const int kJoinPasswordX = 200, kJoinPasswordY = 507;
const int kChatInputX = 280, kChatInputY = 513;
const int kPlayX = 89, kPlayY = 568;
const int kSendMapX = 578, kSendMapY = 568;
const int kDisconnectX = 244, kDisconnectY = 568;
const int kSecondRowX = 700, kSecondRowY = 135;  // below the own row (y 92, 28 high)
const int kKickItemX = 790, kKickItemY = 184;     // menu opened at (696, 135)

class E2eLobbyWindow : public ::testing::Test {
 protected:
  XSession x;

  void SetUp() override {
    std::string missing = x_tools_missing();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
  }

  // A window launcher named name with the stand-in game as its executable.
  static void prepare(LauncherProcess& p, const std::string& name) {
    std::string game = install_test_game(p);
    std::filesystem::create_directories(p.dir() + "/maps");
    std::ofstream(p.dir() + "/launcher.cfg")
        << "nick=" << name << "\nexe=" << game << "\nmapsdir=" << p.dir() << "/maps\n";
  }

  // Menu, HOST, ports (and a password), START HOSTING; waits for the listener.
  void host_from_window(LauncherWindow& w, LauncherProcess& p, int port,
                        const std::string& password = "") {
    w.click(kMenuHostX, kMenuHostY);
    w.replace_text(kHostLobbyPortX, kHostLobbyPortY, std::to_string(port));
    w.replace_text(kHostGamePortX, kHostGamePortY, std::to_string(free_tcp_port()));
    if (!password.empty()) {
      w.click(kPasswordCheckX, kPasswordCheckY);
      w.replace_text(kPasswordX, kPasswordY, password);
    }
    w.click(kStartHostingX, kStartHostingY);
    bool hosting = p.wait_log("*** HOSTING ON :" + std::to_string(port), 10000);
    ASSERT_TRUE(hosting) << p.log();
  }

  void chat_from_window(LauncherWindow& w, const std::string& text) {
    w.click(kChatInputX, kChatInputY);
    w.type(text);
    w.key("Return");
  }
};

// A scripted player that answers the room's challenge and greets.
bool scripted_join(LinePeer& peer, int port, const std::string& password, const std::string& name) {
  if (!peer.connect("127.0.0.1", port)) return false;
  std::string line;
  if (!password.empty()) {
    if (!peer.wait_line("CHALLENGE ", &line, 5000)) return false;
    char response[LOBBY_RESPONSE_SIZE];
    hmac_sha1_hex(password.c_str(), line.substr(10).c_str(), response);
    peer.send_line(std::string("AUTH ") + response);
    if (!peer.wait_line("AUTHOK", nullptr, 5000)) return false;
  }
  peer.send_line("HELLO DUKE3DLOBBY/2 " + name + " 23513 - duke3d");
  return peer.wait_line("WELCOME", nullptr, 5000);
}

std::unique_ptr<LauncherProcess> console_join(int port, const std::string& name) {
  auto p = std::make_unique<LauncherProcess>();
  std::filesystem::create_directories(p->dir() + "/maps");
  std::ofstream(p->dir() + "/launcher.cfg") << "mapsdir=" << p->dir() << "/maps\n";
  EXPECT_TRUE(p->start({"join", "127.0.0.1:" + std::to_string(port), "duke3d", "-name", name}));
  return p;
}

// Some pixel of the window's rectangle has the colour, within a few tries while frames
// arrive.
bool region_shows(const XSession& xs, const LauncherWindow& w, const std::string& path, int x,
                  int y, int width, int height, Rgb c) {
  for (int attempt = 0; attempt < 30; ++attempt) {
    xs.run({"import", "-window", w.id(), "-depth", "8", path});
    Image img = read_ppm(read_file(path));
    for (int yy = y; img.w == 900 && yy < y + height; yy++) {
      for (int xx = x; xx < x + width; xx++) {
        size_t i = (static_cast<size_t>(yy) * img.w + xx) * 3;
        if (std::abs(img.rgb[i] - c.r) <= 12 && std::abs(img.rgb[i + 1] - c.g) <= 12 &&
            std::abs(img.rgb[i + 2] - c.b) <= 12) {
          return true;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string write_script(const std::string& dir, const std::string& name, const std::string& body) {
  std::string path = dir + "/" + name;
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
  return path;
}
}  // namespace

TEST_F(E2eLobbyWindow, HostFromTheWindowChatsAndStartsTheMatch) {
  LauncherProcess host;
  prepare(host, "Hal");
  ASSERT_TRUE(host.start({}, x.env()));
  LauncherWindow w(x, host);
  ASSERT_TRUE(w.find()) << host.stderr_text();
  int port = free_tcp_port();
  ASSERT_NO_FATAL_FAILURE(host_from_window(w, host, port, "sesame"));

  // A console join knows no password: refused.
  auto wrong = console_join(port, "Eve");
  EXPECT_TRUE(host.wait_log("bad password", 15000)) << host.log();
  LinePeer ann;
  ASSERT_TRUE(scripted_join(ann, port, "sesame", "Ann"));
  ASSERT_TRUE(host.wait_log("*** Ann JOINED", 5000)) << host.log();
  EXPECT_EQ(host.count_log("*** Eve JOINED"), 0);

  // The players panel holds a second row (y 120, under the 28-pixel own row) in Ann's
  // name colour (dimmed: not ready).
  Rgb c = name_colour("Ann");
  Rgb dimmed = {static_cast<uint8_t>(c.r * 3 / 5), static_cast<uint8_t>(c.g * 3 / 5),
                static_cast<uint8_t>(c.b * 3 / 5)};
  EXPECT_TRUE(region_shows(x, w, host.dir() + "/players.ppm", 573, 120, 180, 16, dimmed));

  chat_from_window(w, "hello from the window");
  std::string line;
  ASSERT_TRUE(ann.wait_line("CHAT Hal hello from the window", &line, 10000));

  w.click(kPlayX, kPlayY);
  ASSERT_TRUE(ann.wait_line("PEERCLR", &line, 5000));
  ann.send_line("READY 1");
  EXPECT_TRUE(ann.wait_line("LAUNCH", &line, 10000));
  EXPECT_TRUE(host.wait_log("*** GAME LAUNCHED", 10000)) << host.log();
  EXPECT_TRUE(std::filesystem::exists(host.dir() + "/game/netlist.txt"));
  wrong->stop();
}

TEST_F(E2eLobbyWindow, JoinFromPastedAddressesAndKickFromTheHostWindow) {
  LauncherProcess host;
  prepare(host, "Hal");
  ASSERT_TRUE(host.start({}, x.env()));
  LauncherWindow hw(x, host);
  ASSERT_TRUE(hw.find()) << host.stderr_text();
  int port = free_tcp_port();
  ASSERT_NO_FATAL_FAILURE(host_from_window(hw, host, port));

  LauncherProcess joiner;
  prepare(joiner, "Jo");
  ASSERT_TRUE(joiner.start({}, x.env()));
  LauncherWindow jw(x, joiner);
  ASSERT_TRUE(jw.find()) << joiner.stderr_text();
  jw.click(kMenuJoinX, kMenuJoinY);
  ASSERT_TRUE(x.set_clipboard("[fd77::1]:" + std::to_string(port)));
  jw.click(kPasteX, kPasteY);
  ASSERT_TRUE(x.set_clipboard("127.0.0.1:" + std::to_string(port)));
  jw.click(kPasteX, kPasteY);
  jw.replace_text(kJoinGamePortX, kJoinGamePortY, std::to_string(free_tcp_port()));
  jw.click(kConnectX, kConnectY);
  ASSERT_TRUE(host.wait_log("*** Jo JOINED (127.0.0.1", 10000)) << host.log() << joiner.log();

  // The joiner took its place in the host's table.
  EXPECT_TRUE(joiner.wait_log("-- CONNECTED AS PLAYER 1 --", 5000)) << joiner.log();

  // Kick menu on Jo's row in the host's window, brought to the top (no window manager).
  x.run({"xdotool", "windowraise", hw.id()});
  hw.right_click(kSecondRowX, kSecondRowY);
  hw.click(kKickItemX, kKickItemY);
  EXPECT_TRUE(host.wait_log("*** Jo WAS KICKED BY HOST ***", 5000)) << host.log();
}

// A refused password leads back to the join form: the right one typed into its password
// field and CONNECT answers the next challenge with it. The host is scripted, so the
// answer is checked on the wire.
TEST_F(E2eLobbyWindow, RefusedPasswordReturnsToTheJoinFormToTypeItAgain) {
  LineServer host;
  int port = host.listen("127.0.0.1");
  ASSERT_GT(port, 0);
  LauncherProcess joiner;
  prepare(joiner, "Jo");
  ASSERT_TRUE(joiner.start({}, x.env()));
  LauncherWindow jw(x, joiner);
  ASSERT_TRUE(jw.find()) << joiner.stderr_text();
  jw.click(kMenuJoinX, kMenuJoinY);
  ASSERT_TRUE(x.set_clipboard("127.0.0.1:" + std::to_string(port)));
  jw.click(kPasteX, kPasteY);
  jw.replace_text(kJoinGamePortX, kJoinGamePortY, std::to_string(free_tcp_port()));
  jw.replace_text(kJoinPasswordX, kJoinPasswordY, "wrong");
  jw.click(kConnectX, kConnectY);
  const std::string nonce = "0123456789abcdef";
  LinePeer first = host.accept(10000);
  ASSERT_TRUE(first.connected());
  first.send_line("CHALLENGE " + nonce);
  ASSERT_TRUE(first.wait_line("AUTH ", nullptr, 5000));
  first.send_line("DENY bad_password");
  ASSERT_TRUE(joiner.wait_log("!! HOST REJECTED PASSWORD: bad_password !!", 10000)) << joiner.log();
  first.close();

  jw.replace_text(kJoinPasswordX, kJoinPasswordY, "right");
  jw.click(kConnectX, kConnectY);
  LinePeer second = host.accept(10000);
  ASSERT_TRUE(second.connected()) << joiner.log();
  second.send_line("CHALLENGE " + nonce);
  std::string line;
  ASSERT_TRUE(second.wait_line("AUTH ", &line, 5000)) << joiner.log();
  char expected[LOBBY_RESPONSE_SIZE];
  hmac_sha1_hex("right", nonce.c_str(), expected);
  EXPECT_EQ(line, std::string("AUTH ") + expected);
}

TEST_F(E2eLobbyWindow, SendMapThroughAStandInDialogWhileTheLobbyKeepsPinging) {
  LauncherProcess host;
  prepare(host, "Hal");
  std::string map_path = host.dir() + "/arena.map";
  std::string bytes;
  for (int i = 0; i < 5000; i++) bytes += static_cast<char>((i * 7 + 3) & 0xFF);
  std::ofstream(map_path, std::ios::binary) << bytes;
  std::string answer = host.dir() + "/answer";  // the stand-in dialog prints this file
  std::ofstream(answer) << map_path << "\n";
  std::string dialog = write_script(host.dir(), "dialog",
                                    "if [ -f " + host.dir() + "/slow ]; then sleep 10; fi\ncat " +
                                        answer + "\n");
  ASSERT_TRUE(host.start({}, [&] {
    auto env = x.env();
    env.push_back("TALVEX_DIALOG=" + dialog);
    return env;
  }()));
  LauncherWindow w(x, host);
  ASSERT_TRUE(w.find()) << host.stderr_text();
  int port = free_tcp_port();
  ASSERT_NO_FATAL_FAILURE(host_from_window(w, host, port));
  auto joiner = console_join(port, "Ann");
  ASSERT_TRUE(host.wait_log("*** Ann JOINED", 10000)) << host.log();
  LinePeer watcher;
  ASSERT_TRUE(scripted_join(watcher, port, "", "Wat"));

  w.click(kSendMapX, kSendMapY);
  std::string received = joiner->dir() + "/maps/arena.map";
  for (int i = 0; i < 1000 && read_file(received).size() < bytes.size(); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(read_file(received) == bytes) << host.log();

  std::ofstream(answer) << host.dir() << "/notes.txt\n";
  w.click(kSendMapX, kSendMapY);
  EXPECT_TRUE(host.wait_log("!! Only .map files allowed (got " + host.dir() + "/notes.txt)", 10000))
      << host.log();

  // The dialog takes 10 s: the host keeps pinging its players all that time.
  int sends_before = host.count_log("arena.map");
  std::ofstream(host.dir() + "/slow") << "1";
  std::ofstream(answer) << map_path << "\n";
  w.click(kSendMapX, kSendMapY);
  // While the dialog is open the window ignores clicks: DISCONNECT does not end the lobby.
  w.click(kDisconnectX, kDisconnectY);
  auto start = std::chrono::steady_clock::now();
  int pings = 0;
  std::string line;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(9)) {
    if (!watcher.read_line(&line, 5000)) break;
    if (line.rfind("PING ", 0) == 0) {
      pings++;
      watcher.send_line("PONG " + line.substr(5));
    }
  }
  EXPECT_GE(pings, 2) << host.log();
  EXPECT_TRUE(joiner->running());
  EXPECT_EQ(host.count_log("Ann DROPPED"), 0) << host.log();
  EXPECT_EQ(host.count_log("Ann DISCONNECTED"), 0) << host.log();
  for (int i = 0; i < 1000 && host.count_log("arena.map") == sends_before; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GT(host.count_log("arena.map"), sends_before) << host.log();
  joiner->stop();
}

// The players panel marks a player whose GRP is another release than the host's; a player
// that never reported shows only a dimmed "?".
TEST_F(E2eLobbyWindow, PlayerRowShowsTheFilesMark) {
  LauncherProcess host;
  prepare(host, "Hal");
  std::ofstream(host.dir() + "/game/DUKE3D.GRP", std::ios::trunc) << std::string(10, 'g');
  std::vector<std::string> env = x.env();
  env.push_back("TALVEX_GRP_TABLE=10=Atomic 1.5,20=1.3D");
  ASSERT_TRUE(host.start({}, env));
  LauncherWindow w(x, host);
  ASSERT_TRUE(w.find()) << host.stderr_text();
  int port = free_tcp_port();
  ASSERT_NO_FATAL_FAILURE(host_from_window(w, host, port));
  LinePeer ann;
  ASSERT_TRUE(scripted_join(ann, port, "", "Ann"));
  std::string line;
  ASSERT_TRUE(ann.wait_line("FINGERPRINT 0 ", &line, 10000)) << host.log();
  // Ann's row starts at y 120; its marks line is 14 below.
  const Rgb error = theme_yellow_black.error;
  const std::string shot = host.dir() + "/row.ppm";
  EXPECT_FALSE(region_shows(x, w, shot, 573, 136, 180, 10, error)) << "no report: no red mark";
  // Ann runs the host's executable but the registered GRP.
  std::string exe = line.substr(14, 40);
  ann.send_line("FINGERPRINT 1 " + exe + " " + std::string(40, 'b') + " 20 -");
  EXPECT_TRUE(host.wait_log("Ann (!) GRP: 1.3D vs Atomic 1.5", 10000)) << host.log();
  EXPECT_TRUE(region_shows(x, w, shot, 573, 136, 180, 10, error));
}
