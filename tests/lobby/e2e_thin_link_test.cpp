// The host on a thin uplink: an 8 Mbit/s tc-tbf link with TCP reno, the way a home line
// fills its queue. The host runs in this process (entered into its namespace), the
// clients are real console joins in their own namespaces.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "support/launcher_process.h"
#include "support/netns_lan.h"

namespace {
bool sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

struct E2eThinLink : LobbyHarness {
  NetnsVisit visit;  // ends after TearDown: the lobby closes inside the namespace
  void TearDown() override {
    LobbyHarness::TearDown();
    unsetenv("TALVEX_SEND_STALL_MS");
  }
  // Frames until done() holds; the ceiling is only a hang guard.
  template <typename Done>
  bool frames_until(Done done, int seconds = 90) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      frame(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
};
}  // namespace

// A 2 MiB map reaches three reading clients byte for byte while the host chats; a fourth
// client that stopped (SIGSTOP) is dropped once its link took nothing for the stall time
// (8 s here: long enough for a loaded machine's readers), and the others keep their seats
// and their table.
TEST_F(E2eThinLink, MapOverEightMbitReachesEveryReaderStoppedClientIsDropped) {
  NetnsLan lan;
  std::string why;
  if (!lan.create(5, &why)) GTEST_SKIP() << why;
  for (int i = 1; i <= 5; ++i) {
    sh("ip netns exec " + lan.ns(i) + " sysctl -w net.ipv4.tcp_congestion_control=reno");
  }
  ASSERT_TRUE(sh("ip netns exec " + lan.ns(1) +
                 " tc qdisc add dev veth1 root tbf rate 8mbit burst 32kbit latency 400ms"));
  ASSERT_TRUE(visit.enter(lan.ns(1)));
  setenv("TALVEX_SEND_STALL_MS", "8000", 1);
  clock_use_real();  // real links, real time: the stall limit is set small instead

  int port = start_host();
  ASSERT_NE(port, 0);
  std::vector<std::unique_ptr<LauncherProcess>> clients;
  for (int i = 2; i <= 5; ++i) {
    clients.push_back(std::make_unique<LauncherProcess>());
    std::ofstream cfg(clients.back()->dir() + "/launcher.cfg");
    cfg << "mapsdir=" << clients.back()->dir() << "/maps\n";
    cfg.close();
    ASSERT_TRUE(clients.back()->start(
        {"join", "10.77.0.1:" + std::to_string(port), "duke3d_w32.exe", "-name", "C" + std::to_string(i)},
        {}, lan.wrapper(i)));
  }
  ASSERT_TRUE(frames_until([&] { return log_count("JOINED") == 4; }));
  kill(clients[3]->pid(), SIGSTOP);

  std::string path = maps_dir + "/thin.map";
  {
    std::ofstream out(path, std::ios::binary);
    for (long i = 0; i < 2 * 1024 * 1024; ++i) out.put(static_cast<char>((i * 2654435761u) >> 13));
  }
  std::string bytes = read_file(path);
  map_send_to_all(path.c_str());
  ASSERT_TRUE(frames_until([&] { return map_progress_percent(1) >= 10; }));
  send_chat("during the transfer");
  auto has_map = [&](LauncherProcess& c) { return c.count_log(">>> .MAP RECEIVED  |  thin.map") > 0; };
  ASSERT_TRUE(frames_until([&] {
    return has_map(*clients[0]) && has_map(*clients[1]) && has_map(*clients[2]) &&
           log_has(">>> .MAP PARTIAL");
  }));
  EXPECT_TRUE(log_has("*** C5 DROPPED ***"));
  EXPECT_TRUE(log_has(">>> .MAP PARTIAL — only 3/4 peers got it"));
  for (int i = 0; i < 3; ++i) {
    LauncherProcess& c = *clients[i];
    EXPECT_EQ(read_file(c.dir() + "/maps/thin.map"), bytes) << "byte for byte";
    std::string log = c.log();
    size_t chat = log.find("<HOSTY> during the transfer");
    size_t done = log.find(">>> .MAP RECEIVED  |  thin.map");
    EXPECT_NE(chat, std::string::npos);
    EXPECT_LT(chat, done) << "the chat line arrived while the map was on its way";
    EXPECT_EQ(c.count_log("DISCONNECTED"), 0);
  }
  for (const char* name : {"C2", "C3", "C4"}) {
    EXPECT_FALSE(log_has(std::string("*** ") + name + " DROPPED ***"));
  }
  EXPECT_EQ(count_players(), 4);
  kill(clients[3]->pid(), SIGCONT);
}
