// A 2 MiB map from the host to 3 real clients over a thin uplink: the host (this process,
// its real lobby code) sits in a network namespace whose link is limited to 8 Mbit/s with
// tc tbf, TCP reno in every namespace. Prints the transfer time against the link's limit
// (bytes on the wire / rate) and the longest host frame while the map is on its way.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/message_log.h"
#include "app/settings.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "lobby_bench_support.h"
#include "support/netns_lan.cpp"

namespace {
using Clock = std::chrono::steady_clock;
// Measures how close a map transfer from this process to three launcher processes comes to the
// limit of a throttled link. `watch` reads the host's own log text and sets the two globals that
// `main`'s loops wait on. The order matters: the namespaces and rate limit come first, then the
// switch into the host's namespace, and only then the host and its clients start. Arrival times
// are taken from the clients' logs, and their files are compared with the source.
int g_joined = 0;
bool g_done = false;
void watch(const MessageLog*, const char* text) {
  std::string t(text);
  if (t.find("JOINED") != std::string::npos) ++g_joined;
  if (t.find(">>> .MAP DONE") != std::string::npos || t.find(">>> .MAP PARTIAL") != std::string::npos) g_done = true;
}
bool sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
// 8 Mbit/s in bytes: 8,000,000 / 8 = 1,000,000 per second. Keep it equal to the tbf rate in
// `main`, or the printed ratio means nothing.
constexpr double kRateBytes = 8e6 / 8;
constexpr long kMapBytes = 2 * 1024 * 1024;
}  // namespace

int main() {
  lobby_bench::quiet_services();
  NetnsLan lan;
  std::string why;
  if (!lan.create(4, &why)) {
    std::printf("%s\n", why.c_str());
    return 1;
  }
  for (int i = 1; i <= 4; ++i) sh("ip netns exec " + lan.ns(i) + " sysctl -w net.ipv4.tcp_congestion_control=reno");
  // The limit sits on the host's outgoing side, so all three copies of the map share it. The
  // latency value bounds how long a packet may queue before tbf drops it.
  if (!sh("ip netns exec " + lan.ns(1) + " tc qdisc add dev veth1 root tbf rate 8mbit burst 32kbit latency 400ms")) {
    std::printf("tc tbf refused\n");
    return 1;
  }
  int nsfd = open(("/run/netns/" + lan.ns(1)).c_str(), O_RDONLY);
  // setns moves only the calling thread, but threads and children started afterwards inherit the
  // namespace, so this has to precede `host_start`.
  if (nsfd < 0 || setns(nsfd, CLONE_NEWNET) != 0) {
    std::printf("cannot enter the host namespace\n");
    return 1;
  }
  // Registered before the host starts, so that no join goes uncounted.
  log_add_observer(watch);
  std::string dir = make_temp_dir("link-bench");
  std::snprintf(g_settings.maps_dir, sizeof g_settings.maps_dir, "%s", dir.c_str());
  std::snprintf(g_settings.host_lobby_port, sizeof g_settings.host_lobby_port, "%d", 23514);
  g_lobby.hosting = 1;
  host_start();
  std::vector<std::unique_ptr<LauncherProcess>> clients;
  for (int i = 2; i <= 4; ++i) {
    clients.push_back(std::make_unique<LauncherProcess>());
    // The port must match `host_lobby_port` above. The wrapper runs client i in namespace i, while
    // the host occupies namespace 1.
    clients.back()->start({"join", "10.77.0.1:23514", "duke3d_w32.exe", "-name", "C" + std::to_string(i)},
                          {}, lan.wrapper(i));
  }
  // Gives up after 2000 polls at least 5 ms apart, so roughly 10 s or more.
  for (int i = 0; i < 2000 && g_joined < 3; ++i) {
    lobby_poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (g_joined < 3) return 1;
  std::string path = dir + "/link2.map";
  {
    // The inner scope closes the stream, which flushes the file before it is read back and sent.
    std::ofstream out(path, std::ios::binary);
    for (long i = 0; i < kMapBytes; ++i) out.put(static_cast<char>((i * 2654435761u) >> 13));
  }
  std::string bytes = read_file(path);
  // MAPSTART, 5462 chunk lines and MAPEND per client.
  double wire = 3.0 * (22 + (kMapBytes / 384) * 522.0 + (kMapBytes % 384 ? 9 + ((kMapBytes % 384 + 2) / 3 * 4) + 1 : 0) + 7);

  long start = lobby_bench::now_ms_of_day();
  double longest = 0;
  map_send_to_all(path.c_str());
  auto until = Clock::now() + std::chrono::seconds(120);
  while (!g_done && Clock::now() < until) {
    auto t0 = Clock::now();
    lobby_poll();
    args_sync_tick();
    ping_round();
    // Covers only the three calls of a frame; the sleep and the initial `map_send_to_all` are
    // outside it.
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  long last = -1;
  int complete = 0;
  for (auto& c : clients) {
    long t = -1;
    for (int i = 0; i < 3000 && t < 0; ++i) {
      // The host keeps polling while it waits for each client's log, since the end of its own
      // sending does not prove arrival.
      lobby_poll();
      t = lobby_bench::log_time_of(c->log(), ">>> .MAP RECEIVED  |  link2.map");
      if (t < 0) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    // The slowest client sets the transfer time. One that never logs the map leaves t at -1 and
    // isn't counted as complete.
    last = std::max(last, t);
    complete += t >= 0 && read_file(c->dir() + "/link2.map") == bytes ? 1 : 0;
  }
  double seconds = (last - start) / 1000.0;
  double ideal = wire / kRateBytes;
  std::printf("2 MiB map to 3 clients at 8 Mbit/s: %.2f s (link limit %.2f s, ratio %.2f); "
              "longest host frame during the transfer %.1f ms; complete at %d/3 clients\n",
              seconds, ideal, seconds / ideal, longest, complete);
  lobby_shutdown();
  for (auto& c : clients) c->stop();
  sh("rm -rf '" + dir + "'");
  return complete == 3 ? 0 : 1;
}
