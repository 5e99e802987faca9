// Whole matches between real launchers on three hosts in network namespaces: hosted and
// joined from the console, started with "go", each instance writing its netlist.txt and
// running the stand-in game, which exits 0 only when it traded datagrams with every peer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/match_lan.h"
#include "support/wait_until.h"

namespace {

const char* kEnded = "*** GAME ENDED. exit code=0 ***";

void expect_all_ended(MatchLan& m, int times) {
  EXPECT_TRUE(m.wait_all(kEnded, times));
  for (auto& p : m.players) {
    EXPECT_EQ(p->count_log(kEnded), times) << p->log();
    EXPECT_EQ(p->count_log("*** GAME LAUNCHED. CHAT REMAINS LIVE. ***"), times);
  }
}

std::string netlist(MatchLan& m, int i) { return read_file(m.game_dir(i) + "/netlist.txt"); }

// The map the stand-in game was given, read as the game reads it: from its own working
// directory (the first line it recorded). Empty when it got none or cannot open it.
std::string map_the_game_opens(MatchLan& m, int i) {
  std::string args = read_file(m.game_dir(i) + "/test_game_args.txt");
  size_t at = args.find("\n-map\n");
  if (at == std::string::npos) return "";
  size_t start = at + 6;
  std::string path = args.substr(start, args.find('\n', start) - start);
  if (path.empty() || path[0] != '/') path = args.substr(0, args.find('\n')) + "/" + path;
  return read_file(path);
}

TEST(E2eMatch, ThreeHostsOverIPv4AndASecondMatch) {
  MatchLan m;
  std::string why;
  if (!m.start(3, "10.77.0.1", &why)) {
    if (m.namespaces_refused) GTEST_SKIP() << why;
    FAIL() << why;
  }
  // Console joins mark themselves ready; the host starts the match with "go".
  EXPECT_TRUE(m.host().wait_log("-- Bob ACTIVATED PLAY --", 5000)) << m.host().log();
  EXPECT_TRUE(m.host().wait_log("-- Cy ACTIVATED PLAY --", 5000));
  m.host().type("go\n");
  EXPECT_TRUE(m.host().wait_stdout("[HOST] starting match with 3 players\n", 5000))
      << m.host().stdout_text();
  expect_all_ended(m, 1);
  EXPECT_EQ(netlist(m, 0),
            "interface 0.0.0.0:23513\r\nmode peer\r\nallow 10.77.0.2:23513\r\n"
            "allow 10.77.0.3:23513\r\n");
  EXPECT_EQ(netlist(m, 1),
            "interface 0.0.0.0:23513\r\nmode peer\r\nallow 10.77.0.1:23513\r\n"
            "allow 10.77.0.3:23513\r\n");
  EXPECT_NE(m.host().log().find("*** HOST TYPED 'go' \xE2\x80\x94 STARTING ***"), std::string::npos);

  // The lobby stayed up: the next match starts the same way once the game has ended.
  m.host().type("go\n");
  expect_all_ended(m, 2);
  EXPECT_TRUE(m.finish());
}

TEST(E2eMatch, ThreeHostsOverIPv6) {
  MatchLan m;
  std::string why;
  if (!m.start(3, "[fd77::1]", &why)) {
    if (m.namespaces_refused) GTEST_SKIP() << why;
    FAIL() << why;
  }
  m.host().type("go\n");
  expect_all_ended(m, 1);
  for (int i = 0; i < 3; ++i) {
    std::string list = netlist(m, i);
    EXPECT_EQ(list.rfind("interface [", 0), 0u) << list;
    for (int peer = 1; peer <= 3; ++peer) {
      std::string allow = "allow [fd77::" + std::to_string(peer) + "]:23513\r\n";
      EXPECT_EQ(list.find(allow) != std::string::npos, peer != i + 1) << list;
    }
  }
  EXPECT_TRUE(m.finish());
}

// Paths as a player types them: the executable, the "-map" of the host and a map sent
// from a folder of its own, all relative to the launcher's folder while each game runs in
// the game's folder.
TEST(E2eMatch, GameOpensTheMapGivenByRelativePaths) {
  MatchLan m;
  m.relative_exe = true;
  m.host_args = {"-map", "dm.map"};
  m.prepare = [](int i, LauncherProcess& p) {
    if (i != 0) return;
    std::ofstream(p.dir() + "/game/dm.map") << "host's dm";
    mkdir((p.dir() + "/sent").c_str(), 0755);
    std::ofstream(p.dir() + "/sent/bobs.map") << "bob's map";
  };
  std::string why;
  if (!m.start(2, "10.77.0.1", &why)) {
    if (m.namespaces_refused) GTEST_SKIP() << why;
    FAIL() << why;
  }
  EXPECT_TRUE(m.host().wait_log("-- Bob now runs the host's files --", 10000)) << m.host().log();
  m.host().type("go\n");
  expect_all_ended(m, 1);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(map_the_game_opens(m, i), "host's dm") << i;

  m.host().type("send sent/bobs.map\n");
  const char* same = "-- Bob now runs the host's files --";
  EXPECT_TRUE(wait_until([&] { return m.host().count_log(same) >= 2; }, 10000)) << m.host().log();
  m.host().type("go\n");
  expect_all_ended(m, 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(map_the_game_opens(m, i), "bob's map") << i;
  EXPECT_TRUE(m.finish());
}

// Bob has no DUKE3D.GRP: his console join says so instead of marking him ready, and the
// host reads why Bob cannot play instead of waiting for a game that would never start.
TEST(E2eMatch, PlayerWithoutGameDataCannotMarkReadyAndTheHostSeesWhy) {
  MatchLan m;
  m.prepare = [](int i, LauncherProcess& p) {
    if (i == 1) unlink((p.dir() + "/game/DUKE3D.GRP").c_str());
  };
  std::string why;
  if (!m.start(2, "10.77.0.1", &why)) {
    if (m.namespaces_refused) GTEST_SKIP() << why;
    FAIL() << why;
  }
  LauncherProcess& bob = *m.players[1];
  EXPECT_TRUE(bob.wait_log("!! cannot mark ready: DUKE3D.GRP (the game data) not found in " +
                               m.game_dir(1) + " !!",
                           10000))
      << bob.log();
  EXPECT_TRUE(bob.wait_log("!! Copy DUKE3D.GRP from your Duke Nukem 3D into that folder", 1000));
  EXPECT_TRUE(m.host().wait_log("!! Bob cannot mark ready: no DUKE3D.GRP !!", 10000))
      << m.host().log();
  EXPECT_EQ(m.host().count_log("-- Bob ACTIVATED PLAY --"), 0) << m.host().log();
  EXPECT_EQ(bob.count_log("cannot mark ready"), 1) << "said once";
  EXPECT_TRUE(m.finish());
}

}  // namespace
