// A player uploading maps over a thin uplink (tc-tbf in its namespace) while the
// reachability rounds run: every line the player sends shares one queue, so each upload
// arrives at the host byte for byte. The player runs in this process (entered into its
// namespace), the host is a real console launcher in its own.
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "app/settings.h"
#include "lobby/lobby_harness.h"
#include "lobby/lobby_map_lines.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "platform/text_copy.h"
#include "support/launcher_process.h"
#include "support/netns_lan.h"

namespace {
bool sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

struct E2eSlowUpload : LobbyHarness {
  NetnsVisit visit;  // ends after TearDown: the lobby closes inside the namespace
  // Frames until done() holds; the ceiling is only a hang guard.
  template <typename Done>
  bool frames_until(Done done, int seconds = 60) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
};
}  // namespace

// Uploads one after another, each confirmed by the host before the next; the host stores
// each (the same name with new content goes beside the first under its hash) exactly as
// sent, and never sees a broken chunk.
TEST_F(E2eSlowUpload, UploadsOverAThinUplinkArriveByteForByte) {
  constexpr int kUploads = 20;
  constexpr size_t kBytes = 512 * 1024;
  NetnsLan lan;
  std::string why;
  if (!lan.create(2, &why)) GTEST_SKIP() << why;
  sh("ip netns exec " + lan.ns(2) + " sysctl -w net.ipv4.tcp_congestion_control=reno");
  ASSERT_TRUE(sh("ip netns exec " + lan.ns(2) +
                 " tc qdisc add dev veth2 root tbf rate 8mbit burst 32kbit latency 400ms"));
  LauncherProcess host;
  {
    std::ofstream cfg(host.dir() + "/launcher.cfg");
    cfg << "mapsdir=" << host.dir() << "/maps\n";
  }
  ASSERT_TRUE(host.start({"host", "duke3d_w32.exe", "-name", "Hal"}, {}, lan.wrapper(1)));
  ASSERT_TRUE(host.wait_log("*** HOSTING ON :23514", 5000)) << host.log();

  ASSERT_TRUE(visit.enter(lan.ns(2)));
  clock_use_real();  // real links, real time
  g_lobby.hosting = 0;
  text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, "10.77.0.1");
  client_connect();
  ASSERT_TRUE(frames_until([] { return g_lobby.my_index >= 0; })) << host.log();
  ASSERT_TRUE(host.wait_log("JOINED", 5000));
  // A home line's socket is full most of the time: a small send buffer keeps the queue
  // from emptying into the kernel at once.
  int small = 16384;
  setsockopt(g_lobby.host_link, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

  std::string path = maps_dir + "/up.map";
  for (int i = 0; i < kUploads; ++i) {
    std::string bytes = map_pattern(kBytes);
    bytes[0] = static_cast<char>(i);  // new content every time
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
    map_send_to_host(path.c_str());
    ASSERT_TRUE(frames_until([&] { return log_count("host received up.map") + log_count("host did not get up.map") == i + 1; }))
        << "upload " << i;
    ASSERT_EQ(log_count("    [OK] host received up.map"), i + 1) << "upload " << i << "\n" << host.log();
    std::string stored = host.dir() + "/maps/" + (i == 0 ? "up.map" : "up-" + map_hash8(bytes) + ".map");
    EXPECT_TRUE(read_file(stored) == bytes) << "upload " << i << " differs at the host";
  }
  EXPECT_EQ(host.count_log(">>> .MAP RECEIVED  |  up.map"), kUploads);
  EXPECT_EQ(host.count_log("bad chunk"), 0);
  lobby_shutdown();
}
