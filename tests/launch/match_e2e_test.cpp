// Whole matches between real launchers on three hosts in network namespaces: hosted and
// joined from the console, started with "go", each instance writing its netlist.txt and
// running the stand-in game, which exits 0 only when it traded datagrams with every peer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "support/launcher_process.h"
#include "support/netns_lan.h"

namespace {

const char* kEnded = "*** GAME ENDED. exit code=0 ***";

// The game folder of one launcher: the stand-in game and an empty DUKE3D.GRP.
std::string install_game(const LauncherProcess& p) {
  std::string game_dir = p.dir() + "/game";
  mkdir(game_dir.c_str(), 0755);
  EXPECT_EQ(symlink(TALVEX_TEST_GAME, (game_dir + "/duke3d").c_str()), 0);
  FILE* grp = fopen((game_dir + "/DUKE3D.GRP").c_str(), "wb");
  if (grp) fclose(grp);
  return game_dir + "/duke3d";
}

struct Match {
  NetnsLan lan;
  std::vector<std::unique_ptr<LauncherProcess>> players;

  LauncherProcess& host() { return *players[0]; }

  // Host Ann on host 1; the others join the given address from hosts 2 and up.
  bool start(int count, const std::string& host_address, std::string* why) {
    if (!lan.create(count, why)) return false;
    const char* names[] = {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal"};
    for (int i = 0; i < count; ++i) {
      players.push_back(std::make_unique<LauncherProcess>());
      LauncherProcess& p = *players.back();
      std::string exe = install_game(p);
      std::vector<std::string> args =
          i == 0 ? std::vector<std::string>{"host", exe, "-name", names[i]}
                 : std::vector<std::string>{"join", host_address, exe, "-name", names[i]};
      if (!p.start(args, {}, lan.wrapper(i + 1))) return false;
      if (i == 0 && !p.wait_log("*** HOSTING ON", 5000)) {
        *why = "host did not start: " + p.log() + p.stderr_text();
        return false;
      }
    }
    for (int i = 1; i < count; ++i) {
      std::string joined = std::string("*** ") + names[i] + " JOINED";
      if (!host().wait_log(joined, 10000)) {
        *why = "no " + joined + " in the host log:\n" + host().log();
        return false;
      }
    }
    return true;
  }

  void expect_all_ended(int times) {
    for (auto& p : players) {
      for (int waited = 0; waited < 20000 && p->count_log(kEnded) < times; waited += 50) usleep(50000);
      EXPECT_EQ(p->count_log(kEnded), times) << p->log();
      EXPECT_EQ(p->count_log("*** GAME LAUNCHED. CHAT REMAINS LIVE. ***"), times);
    }
  }

  std::string netlist(int i) { return read_file(players[i]->dir() + "/game/netlist.txt"); }

  void finish() {
    host().type("quit\n");
    EXPECT_EQ(host().stop(0, 5000), 0);
    for (size_t i = 1; i < players.size(); ++i) EXPECT_EQ(players[i]->stop(15, 5000), 0);
  }
};

TEST(E2eMatch, ThreeHostsOverIPv4AndASecondMatch) {
  Match m;
  std::string why;
  if (!m.start(3, "10.77.0.1", &why)) {
    if (why.find("namespaces cannot") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  m.host().type("go\n");
  EXPECT_TRUE(m.host().wait_stdout("[HOST] starting match with 3 players\n", 5000))
      << m.host().stdout_text();
  m.expect_all_ended(1);
  EXPECT_EQ(m.netlist(0),
            "interface 0.0.0.0:23513\r\nmode peer\r\nallow 10.77.0.2:23513\r\n"
            "allow 10.77.0.3:23513\r\n");
  EXPECT_EQ(m.netlist(1),
            "interface 0.0.0.0:23513\r\nmode peer\r\nallow 10.77.0.1:23513\r\n"
            "allow 10.77.0.3:23513\r\n");
  EXPECT_NE(m.host().log().find("*** HOST TYPED 'go' \xE2\x80\x94 STARTING ***"), std::string::npos);

  // The lobby stayed up: the next match starts the same way once the game has ended.
  m.host().type("go\n");
  m.expect_all_ended(2);
  m.finish();
}

TEST(E2eMatch, ThreeHostsOverIPv6) {
  Match m;
  std::string why;
  if (!m.start(3, "[fd77::1]", &why)) {
    if (why.find("namespaces cannot") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  m.host().type("go\n");
  m.expect_all_ended(1);
  for (int i = 0; i < 3; ++i) {
    std::string list = m.netlist(i);
    EXPECT_EQ(list.rfind("interface [", 0), 0u) << list;
    for (int peer = 1; peer <= 3; ++peer) {
      std::string allow = "allow [fd77::" + std::to_string(peer) + "]:23513\r\n";
      EXPECT_EQ(list.find(allow) != std::string::npos, peer != i + 1) << list;
    }
  }
  m.finish();
}

}  // namespace
