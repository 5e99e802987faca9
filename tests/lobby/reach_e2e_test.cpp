// The reachability check between real launchers in network namespaces: a firewall rule
// that drops one player's UDP shows as exactly that pair on every instance, the host warns
// at launch and the match goes ahead, and a launcher that speaks only the original lobby
// lines stays in the room, shown as not checked.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/line_peer.h"
#include "support/match_lan.h"

namespace {

const char* kPair = "-- reach: Bob and Dee cannot reach each other on UDP --";
const char* kAllReach = "-- reach: every pair reaches each other on UDP --";
const char* kOldShown = "-- reach: not checked (older launcher): Old --";

bool run_in(const MatchLan& m, int host, const std::string& command) {
  std::string line = "ip netns exec " + m.lan.ns(host) + " " + command + " >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

// Connects peer from inside namespace host i: the socket stays there after the thread ends.
bool connect_from(const MatchLan& m, int host, LinePeer* peer, const std::string& address) {
  bool ok = false;
  std::thread t([&] {
    int ns = open(("/var/run/netns/" + m.lan.ns(host)).c_str(), O_RDONLY | O_CLOEXEC);
    if (ns < 0) return;
    if (setns(ns, CLONE_NEWNET) == 0) ok = peer->connect(address, 23514);
    close(ns);
  });
  t.join();
  return ok;
}

// Waits until every launcher logged needle more often than it had in before.
bool wait_each_more(MatchLan& m, const std::string& needle, const std::vector<int>& before) {
  bool all = true;
  for (size_t i = 0; i < m.players.size(); ++i) {
    int waited = 0;
    while (m.players[i]->count_log(needle) <= before[i] && waited < 30000) {
      usleep(20000);
      waited += 20;
    }
    all = all && m.players[i]->count_log(needle) > before[i];
  }
  return all;
}

std::string all_logs(MatchLan& m) {
  std::string out;
  for (auto& p : m.players) out += "---- " + p->log_path() + "\n" + p->log();
  return out;
}

std::vector<int> counts(MatchLan& m, const std::string& needle) {
  std::vector<int> out;
  for (auto& p : m.players) out.push_back(p->count_log(needle));
  return out;
}

TEST(E2eReach, DroppedUdpShowsThatPairEverywhereAndAnOlderPeerStaysUnknown) {
  MatchLan m;
  std::string why;
  if (!m.start(4, "10.77.0.1", &why, 1, {"TEST_GAME_TIMEOUT_MS=2000"})) {
    if (m.namespaces_refused) GTEST_SKIP() << why;
    FAIL() << why;
  }
  if (!run_in(m, 4, "nft --version")) GTEST_SKIP() << "nft is not available";

  LinePeer old;
  ASSERT_TRUE(connect_from(m, 5, &old, "10.77.0.1"));
  ASSERT_TRUE(old.send_line("HELLO DUKE3DLOBBY/2 Old 23513 - duke3d"));
  ASSERT_TRUE(old.wait_line("WELCOME"));
  ASSERT_TRUE(m.host().wait_log("*** Old JOINED", 10000)) << m.host().log();

  // Dee's firewall drops every UDP datagram from Bob.
  ASSERT_TRUE(run_in(m, 4, "nft add table inet reachtest"));
  ASSERT_TRUE(run_in(m, 4,
                     "nft add chain inet reachtest in '{ type filter hook input priority 0; }'"));
  ASSERT_TRUE(run_in(m, 4, "nft add rule inet reachtest in ip saddr 10.77.0.2 meta l4proto udp drop"));

  EXPECT_TRUE(wait_each_more(m, kPair, std::vector<int>(4, 0))) << all_logs(m);
  EXPECT_TRUE(wait_each_more(m, kOldShown, std::vector<int>(4, 0)));
  for (auto& p : m.players) {
    EXPECT_EQ(p->count_log("cannot reach each other"), p->count_log(kPair)) << p->log();
    EXPECT_EQ(p->count_log("not checked"), p->count_log(kOldShown)) << p->log();
  }

  // The host warns once per unreachable pair and the match starts anyway.
  m.host().type("go\n");
  EXPECT_TRUE(m.wait_all("*** GAME LAUNCHED. CHAT REMAINS LIVE. ***", 1));
  const char* warning = "!! Bob and Dee could not reach each other on UDP - the match may hang !!";
  EXPECT_EQ(m.host().count_log(warning), 1) << m.host().log();
  EXPECT_EQ(m.host().count_log("could not reach each other"), 1);
  EXPECT_TRUE(old.wait_line("LAUNCH", nullptr, 10000));
  EXPECT_TRUE(m.wait_all("*** GAME ENDED.", 1));

  // Without the rule, the rounds after the match find every pair again.
  std::vector<int> before = counts(m, kAllReach);
  ASSERT_TRUE(run_in(m, 4, "nft delete table inet reachtest"));
  EXPECT_TRUE(wait_each_more(m, kAllReach, before)) << all_logs(m);

  // The older peer was never dropped for the lines it does not know.
  ASSERT_TRUE(old.send_line("PING 7"));
  EXPECT_TRUE(old.wait_line("PONG 7", nullptr, 5000));
  EXPECT_EQ(m.host().count_log("Old DROPPED"), 0);
  EXPECT_TRUE(m.finish());
}

}  // namespace
