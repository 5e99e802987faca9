// The whole story of a match found through IRC, as two new users would play it: two real
// launchers with real windows (each on its own Xvfb), each in its own network namespace,
// a real ngircd in a third, all driven by xdotool and observed outside the programs (their
// log files, the game's netlist.txt, a plain IRC client on the server, screenshots of
// the rooms panel's buttons).
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "irc/irc_fixture.h"
#include "irc/ngircd_server.h"
#include "support/launcher_process.h"
#include "support/match_lan.h"
#include "support/netns_lan.h"
#include "support/x_image.h"
#include "support/x_window.h"

namespace {
// Screens the story walks through; while any of them is still the placeholder that draws
// nothing, the story cannot be played.
const char* const kStoryScreens[] = {"menu_screen.cpp", "irc_settings_screen.cpp",
                                     "host_settings_screen.cpp", "join_settings_screen.cpp",
                                     "lobby_screen.cpp"};

std::string missing_screens() {
  std::string missing;
  for (const char* file : kStoryScreens) {
    std::string text = read_file(std::string(TALVEX_SOURCE_DIR) + "/src/ui/screens/" + file);
    if (text.find("Draws nothing until the screen is built") != std::string::npos) {
      missing += std::string(missing.empty() ? "" : ", ") + file;
    }
  }
  return missing;
}

// The window at (x, y) shows rgb (or no longer does), within a few tries while frames
// arrive.
bool shows(const LauncherWindow& w, const std::string& path, int x, int y, const int rgb[3],
           bool wanted) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    w.screenshot(path);
    Image img = read_ppm(read_file(path));
    if (img.w == 900 && img.at(x, y, rgb[0], rgb[1], rgb[2]) == wanted) return true;
    usleep(100000);
  }
  return false;
}

// A plain IRC client inside a namespace: the connection is made from a thread that entered
// the namespace, and the socket keeps belonging to it afterwards.
bool join_in_namespace(PeerLines* peer, const std::string& ns, const std::string& host, int port,
                       const std::string& nick, const std::string& channels) {
  bool ok = false;
  std::thread inside([&] {
    int fd = open(("/var/run/netns/" + ns).c_str(), O_RDONLY);
    if (fd < 0) return;
    if (setns(fd, CLONE_NEWNET) == 0) ok = peer->peer.connect(host, port);
    close(fd);
  });
  inside.join();
  if (!ok) return false;
  peer->send("NICK " + nick);
  peer->send("USER " + nick + " 0 * :watcher");
  if (!peer->wait_containing(" 001 " + nick, 10000)) return false;
  peer->send("JOIN " + channels);
  return peer->wait_containing(" 366 " + nick, 10000);
}

void write_config(const LauncherProcess& p, const std::string& name, const std::string& exe) {
  std::ofstream(p.dir() + "/launcher.cfg")
      << "nick=" << name << "\nexe=" << exe << "\nmapsdir=\nirc_nick=" << name << "\n";
}

std::string all_lines(const PeerLines& peer) {
  std::string text;
  for (const std::string& line : peer.lines) text += line + "\n";
  return text;
}

// Layout points of the screens the story presses (window pixels).
struct Points {
  int menu_irc_x = 450, menu_irc_y = 186;
  int irc_connect_x = 170, irc_connect_y = 362;
  int host_game_x = 90, host_game_y = 568;
  int start_hosting_x = 190, start_hosting_y = 573;
  int first_room_x = 650, first_room_y = 120;
  int join_connect_x = 190, join_connect_y = 570;
  int play_x = 89, play_y = 568;
  int disconnect_x = 244, disconnect_y = 568;
  // The left edge of the first room's "v4" button, on a row the scan lines leave alone.
  int first_room_v4_x = 802, first_room_v4_y = 97;
};
const Points P;
}  // namespace

TEST(E2eIrcStory, FoundThroughIrcPlayedAndWithdrawn) {
  std::string missing = missing_screens();
  if (!missing.empty()) {
    GTEST_SKIP() << "the story needs screens that are still placeholders: " << missing;
  }
  std::string tool = x_tools_missing();
  if (!tool.empty()) GTEST_SKIP() << tool << " is not installed (tools/packages.sh installs it)";
  if (!NgircdServer::available()) GTEST_SKIP() << "ngircd is not installed (package ngircd)";
  NetnsLan lan;
  std::string why;
  if (!lan.create(3, &why)) {
    if (why.find("cannot be created") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  NgircdServer ngircd;
  ASSERT_TRUE(ngircd.start_in("10.77.0.3", lan.wrapper(3))) << read_file(ngircd.log_path());
  PeerLines watcher;  // sees what the launchers post to the lobby channel
  ASSERT_TRUE(join_in_namespace(&watcher, lan.ns(3), "10.77.0.3", ngircd.port(), "Watcher",
                                "#TalvexLauncher"));

  XSession xa, xb;  // a display each, so that typing never goes to the other window
  ASSERT_TRUE(xa.start() && xb.start()) << "Xvfb did not report a display";
  LauncherProcess a, b;
  write_config(a, "Ann", install_test_game(a));
  write_config(b, "Bob", install_test_game(b));
  auto env = [&](const XSession& x) {
    std::vector<std::string> e = x.env();
    e.push_back("TALVEX_IRC_SERVER=10.77.0.3");
    e.push_back("TALVEX_IRC_PORT=" + std::to_string(ngircd.port()));
    // The own address is the source the system picks toward this one (a UDP connect,
    // nothing is sent): the namespace network's.
    e.push_back("TALVEX_RESOLVER_V4=10.77.0.3");
    return e;
  };
  ASSERT_TRUE(a.start({}, env(xa), lan.wrapper(1)));
  ASSERT_TRUE(b.start({}, env(xb), lan.wrapper(2)));
  LauncherWindow wa(xa, a), wb(xb, b);
  ASSERT_TRUE(wa.find()) << a.stderr_text();
  ASSERT_TRUE(wb.find()) << b.stderr_text();

  // A: menu, IRC settings, connect; HOST GAME, START HOSTING; the room is announced.
  wa.click(P.menu_irc_x, P.menu_irc_y);
  wa.click(P.irc_connect_x, P.irc_connect_y);
  ASSERT_TRUE(a.wait_log("*** you joined #TalvexLauncher ***", 20000)) << a.log();
  wa.click(P.host_game_x, P.host_game_y);
  wa.click(P.start_hosting_x, P.start_hosting_y);
  ASSERT_TRUE(a.wait_log("*** HOSTING ON :23514", 10000)) << a.log();
  ASSERT_TRUE(a.wait_log("-- announced room on IRC #TalvexLauncher --", 10000)) << a.log();
  ASSERT_TRUE(watcher.wait_containing("PRIVMSG #TalvexLauncher :!ROOM 10.77.0.1 - 23514 0 duke3d -", 10000))
      << all_lines(watcher);

  // B connects and, within one announcement period, lists A's room.
  wb.click(P.menu_irc_x, P.menu_irc_y);
  wb.click(P.irc_connect_x, P.irc_connect_y);
  ASSERT_TRUE(b.wait_log("*** you joined #TalvexLauncher ***", 20000)) << b.log();
  watcher.lines.clear();
  ASSERT_TRUE(watcher.wait_containing("PRIVMSG #TalvexLauncher :!ROOM 10.77.0.1 ", 45000))
      << "A did not repeat its announcement";
  std::string shot_b = b.dir() + "/rooms.ppm";
  const int accent[3] = {255, 160, 40};  // the yellow theme's accent: the live "v4" outline
  ASSERT_TRUE(shows(wb, shot_b, P.first_room_v4_x, P.first_room_v4_y, accent, true))
      << "A's room did not appear in B's rooms panel";

  // B picks the room: the join form is filled with A's address and port; CONNECT.
  wb.click(P.first_room_x, P.first_room_y);
  wb.click(P.join_connect_x, P.join_connect_y);
  ASSERT_TRUE(b.wait_log("*** CONNECTING TO 10.77.0.1 (IPv4):23514", 10000)) << b.log();
  ASSERT_TRUE(a.wait_log("*** Bob JOINED", 10000)) << a.log();

  // Chat both ways through the lobby's chat input (Return focuses it, Return sends).
  wb.key("Return");
  wb.type("hello ann");
  wb.key("Return");
  EXPECT_TRUE(a.wait_log("<Bob> hello ann", 10000)) << a.log();
  wa.key("Return");
  wa.type("hello bob");
  wa.key("Return");
  EXPECT_TRUE(b.wait_log("<Ann> hello bob", 10000)) << b.log();

  // Both PLAY: the stand-in game runs on both sides with the other as its peer.
  wb.click(P.play_x, P.play_y);
  wa.click(P.play_x, P.play_y);
  const char* ended = "*** GAME ENDED. exit code=0 ***";
  EXPECT_TRUE(a.wait_log(ended, 20000)) << a.log();
  EXPECT_TRUE(b.wait_log(ended, 20000)) << b.log();
  EXPECT_EQ(read_file(a.dir() + "/game/netlist.txt"),
            "interface 0.0.0.0:23513\r\nmode peer\r\nallow 10.77.0.2:23513\r\n");
  EXPECT_EQ(read_file(b.dir() + "/game/netlist.txt"),
            "interface 0.0.0.0:23513\r\nmode peer\r\nallow 10.77.0.1:23513\r\n");

  // A leaves: the room is withdrawn, B's list loses it, and A is back on the IRC lobby,
  // where HOST GAME and START HOSTING announce the room again.
  watcher.lines.clear();
  wa.click(P.disconnect_x, P.disconnect_y);
  EXPECT_TRUE(watcher.wait_containing("PRIVMSG #TalvexLauncher :!ROOMOFF", 10000));
  EXPECT_TRUE(b.wait_log("*** HOST CLOSED CONNECTION", 10000)) << b.log();
  EXPECT_TRUE(shows(wb, shot_b, P.first_room_v4_x, P.first_room_v4_y, accent, false))
      << "A's room is still in B's rooms panel";
  wa.click(P.host_game_x, P.host_game_y);
  wa.click(P.start_hosting_x, P.start_hosting_y);
  EXPECT_TRUE(watcher.wait_containing("PRIVMSG #TalvexLauncher :!ROOM 10.77.0.1 ", 10000))
      << "A did not come back to the IRC lobby";
  EXPECT_EQ(a.stop(SIGTERM, 5000), 0);
  EXPECT_EQ(b.stop(SIGTERM, 5000), 0);
}
