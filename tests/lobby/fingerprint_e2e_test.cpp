// Real launchers on namespace hosts comparing the files they run: GRP files of other
// releases (small files named through a test table), a map the host has and a player
// lacks or holds in another version.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "support/match_lan.h"

namespace {
const std::vector<std::string> kGrpTable = {"TALVEX_GRP_TABLE=10=Atomic 1.5,20=1.3D"};

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

#define START_OR_SKIP(m, count, env)                        \
  do {                                                      \
    std::string why;                                        \
    if (!(m).start(count, "10.77.0.1", &why, 0, env)) {     \
      if ((m).namespaces_refused) GTEST_SKIP() << why;      \
      FAIL() << why;                                        \
    }                                                       \
  } while (0)

// The short digest a match report gives the map: "map NAME [12345678]".
std::string reported_map(const LauncherProcess& p) {
  std::string log = p.log();
  size_t at = log.find("*** MATCH: ");
  if (at == std::string::npos) return "";
  size_t map = log.find(", map ", at);
  size_t end = log.find(" | ", map);
  return map == std::string::npos || end == std::string::npos ? "" : log.substr(map + 6, end - map - 6);
}
// The map file the stand-in game was given (the argument after "-map"), and how often.
std::string map_given(const std::string& game_dir, int* times) {
  std::string args = read_file(game_dir + "/test_game_args.txt");
  std::string path;
  *times = 0;
  for (size_t at = args.find("\n-map\n"); at != std::string::npos; at = args.find("\n-map\n", at + 1)) {
    ++*times;
    size_t start = at + 6;
    path = args.substr(start, args.find('\n', start) - start);
  }
  return path;
}
}  // namespace

TEST(E2eFingerprint, DifferentGrpMarkedOnBothSidesAndFirstStartWarns) {
  MatchLan m;
  m.prepare = [](int i, LauncherProcess& p) {
    write_file(p.dir() + "/game/DUKE3D.GRP", std::string(i == 0 ? 10 : 20, 'g'));
  };
  START_OR_SKIP(m, 2, kGrpTable);
  const char* mark = "Bob (!) GRP: 1.3D vs Atomic 1.5";
  EXPECT_TRUE(m.wait_all(mark, 1)) << m.host().log() << m.players[1]->log();
  m.host().type("go\n");
  EXPECT_TRUE(m.host().wait_log("!! NOT THE SAME FILES: Bob - type go again to start anyway !!", 5000))
      << m.host().log();
  EXPECT_EQ(m.host().count_log("*** GAME LAUNCHED"), 0);
  m.host().type("go\n");
  EXPECT_TRUE(m.wait_all("*** GAME ENDED. exit code=0 ***", 1));
  // The console host replays with go; the join (ready by the host's go) is told as before.
  EXPECT_TRUE(m.host().wait_log("*** TYPE go TO REPLAY. ***", 1000)) << m.host().log();
  EXPECT_TRUE(m.players[1]->wait_log("*** READY-TOGGLE TO REPLAY. ***", 1000));
  EXPECT_TRUE(m.wait_all("*** MATCH: duke3d [", 1));
  EXPECT_TRUE(m.host().wait_log("GRP Atomic 1.5 [", 1000)) << m.host().log();
  EXPECT_TRUE(m.players[1]->wait_log("GRP 1.3D [", 1000)) << m.players[1]->log();
  EXPECT_TRUE(m.host().wait_log("| players Ann, Bob | 0:", 1000));
  EXPECT_TRUE(m.host().wait_log(" | exit 0 ***", 1000));
  EXPECT_EQ(m.host().count_log("(!) GRP"), 1) << "said once";
  EXPECT_TRUE(m.finish());
}

TEST(E2eFingerprint, MapFromHostCommandLineReachesPlayersByItself) {
  MatchLan m;
  const std::string host_map(3000, 'h');
  m.host_args = {"-map", "dm.map"};
  m.prepare = [&](int i, LauncherProcess& p) {
    if (i == 0) write_file(p.dir() + "/game/dm.map", host_map);
    // Cy has a map of that name with other content; Bob has none; Dee has the host's.
    if (i == 2) write_file(p.dir() + "/game/dm.map", "Cy's own dm.map");
    if (i == 3) write_file(p.dir() + "/game/dm.map", host_map);
  };
  START_OR_SKIP(m, 4, kGrpTable);
  EXPECT_TRUE(m.host().wait_log("-- MAP SELECTED: dm.map --", 5000)) << m.host().log();
  EXPECT_TRUE(m.host().wait_log("-- sending dm.map to Bob: they lack it --", 10000)) << m.host().log();
  // Its first report is of the selected map: it was hashed once the selection was known.
  EXPECT_TRUE(m.host().wait_log("-- sending dm.map to Cy: theirs differs --", 10000)) << m.host().log();
  EXPECT_TRUE(m.host().wait_log("-- Bob now runs the host's files --", 10000)) << m.host().log();
  EXPECT_TRUE(m.host().wait_log("-- Cy now runs the host's files --", 10000)) << m.host().log();
  EXPECT_EQ(read_file(m.game_dir(1) + "/dm.map"), host_map);
  EXPECT_EQ(read_file(m.game_dir(2) + "/dm.map"), "Cy's own dm.map") << "kept";
  m.host().type("go\n");
  EXPECT_TRUE(m.wait_all("*** GAME ENDED. exit code=0 ***", 1));
  EXPECT_TRUE(m.wait_all("*** MATCH: ", 1));
  std::string hosts = reported_map(m.host());
  ASSERT_EQ(hosts.rfind("dm.map [", 0), 0u) << m.host().log();
  std::string digest = hosts.substr(hosts.size() - 10);
  EXPECT_EQ(reported_map(*m.players[1]), hosts);
  EXPECT_EQ(reported_map(*m.players[3]), hosts);
  std::string cys = reported_map(*m.players[2]);
  EXPECT_EQ(cys, "dm-" + digest.substr(1, 8) + ".map " + digest) << m.players[2]->log();
  EXPECT_EQ(read_file(m.game_dir(2) + "/dm-" + digest.substr(1, 8) + ".map"), host_map);
  // Every game was given the host's content, once; and the map went once to each
  // player that lacked it, to nobody else, with no word of a difference that was none.
  for (int i = 0; i < 4; ++i) {
    int times = 0;
    std::string path = map_given(m.game_dir(i), &times);
    EXPECT_EQ(times, 1) << i;
    EXPECT_EQ(read_file(path), host_map) << i << " " << path;
  }
  EXPECT_EQ(m.host().count_log("received dm.map"), 2) << m.host().log();
  EXPECT_EQ(m.host().count_log("[OK] Bob received dm.map"), 1);
  EXPECT_EQ(m.host().count_log("[OK] Cy received dm.map"), 1);
  EXPECT_EQ(m.host().count_log("Dee (!)"), 0) << m.host().log();
  EXPECT_EQ(m.host().count_log("-- sending dm.map to"), 2);
  EXPECT_EQ(m.host().count_log("!! NOT THE SAME FILES"), 0);
  EXPECT_TRUE(m.finish());
}

// Bob leaves and comes back from a fresh folder into the same seat under the same name:
// he is compared afresh, told the host's files, and sent the map he now lacks.
TEST(E2eFingerprint, RejoinFromAFreshFolderIsComparedAfresh) {
  MatchLan m;
  const std::string host_map(3000, 'h');
  m.host_args = {"-map", "dm.map"};
  m.prepare = [&](int i, LauncherProcess& p) {
    write_file(p.dir() + "/game/DUKE3D.GRP", std::string(i == 0 ? 10 : 20, 'g'));
    if (i == 0) write_file(p.dir() + "/game/dm.map", host_map);
  };
  START_OR_SKIP(m, 2, kGrpTable);
  EXPECT_TRUE(m.host().wait_log("[OK] Bob received dm.map", 10000)) << m.host().log();
  EXPECT_TRUE(m.host().wait_log("Bob (!) GRP: 1.3D vs Atomic 1.5", 10000)) << m.host().log();
  EXPECT_EQ(m.players[1]->stop(15, 5000), 0);
  EXPECT_TRUE(m.host().wait_log("*** Bob D", 5000)) << m.host().log();

  m.players[1] = std::make_unique<LauncherProcess>();
  LauncherProcess& bob = *m.players[1];
  std::string exe = install_test_game(bob);
  write_file(m.game_dir(1) + "/DUKE3D.GRP", std::string(10, 'g'));
  ASSERT_TRUE(bob.start({"join", "10.77.0.1", exe, "-name", "Bob"}, kGrpTable, m.lan.wrapper(2)));
  EXPECT_TRUE(m.host().wait_log("-- Bob now runs the host's files --", 10000)) << m.host().log();
  EXPECT_EQ(m.host().count_log("[OK] Bob received dm.map"), 2) << m.host().log();
  EXPECT_EQ(read_file(m.game_dir(1) + "/dm.map"), host_map);
  EXPECT_TRUE(bob.wait_log("-- Bob now runs the host's files --", 10000)) << bob.log();
  m.host().type("go\n");
  EXPECT_TRUE(m.wait_all("*** GAME ENDED. exit code=0 ***", 1)) << m.host().log() << bob.log();
  EXPECT_EQ(m.host().count_log("!! NOT THE SAME FILES"), 0);
  EXPECT_TRUE(m.finish());
}
