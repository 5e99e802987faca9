// Chat latency through real processes: a console host and 6 console clients on a private
// loopback, plus one scripted client that sends 100 chat lines 410 ms apart (a quick
// typist, within the steady chat rate the host relays for one player). For every
// line, the time until it is in each of the 7 other players' chat logs (their TALVEX_LOG
// stamps) is collected; prints the median, the 99th percentile and the maximum.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "lobby_bench_support.h"

int main() {
  lobby_bench::quiet_services();
  PrivateNetwork net;
  if (!net.ok()) {
    std::printf("needs a private network namespace (root)\n");
    return 1;
  }
  std::vector<std::unique_ptr<LauncherProcess>> players;
  players.push_back(std::make_unique<LauncherProcess>());
  players[0]->start({"host", "duke3d_w32.exe", "-name", "Hal"});
  if (!players[0]->wait_log("*** HOSTING ON", 5000)) return 1;
  for (int i = 1; i <= 6; ++i) {
    players.push_back(std::make_unique<LauncherProcess>());
    players.back()->start({"join", "127.0.0.1:23514", "duke3d_w32.exe", "-name", "P" + std::to_string(i)});
    if (!players.back()->wait_log("-- CONNECTED AS PLAYER", 8000)) return 1;
  }
  LinePeer zed;
  if (!zed.connect("127.0.0.1", 23514)) return 1;
  zed.send_line("HELLO DUKE3DLOBBY/2 Zed 23513 - duke3d_w32.exe");
  if (!zed.wait_line("WELCOME", nullptr, 3000)) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const int lines = 100;
  std::vector<long> sent(lines);
  std::thread reader([&] {  // keeps the scripted client's link drained
    std::string l;
    for (int i = 0; i < lines * 3 && zed.read_line(&l, 2000);) i += l.rfind("CHAT", 0) == 0;
  });
  for (int i = 0; i < lines; ++i) {
    sent[i] = lobby_bench::now_ms_of_day();
    zed.send_line("CHAT bench-" + std::to_string(i) + "-end");
    std::this_thread::sleep_for(std::chrono::milliseconds(410));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  std::vector<long> latency;
  int missing = 0;
  for (auto& p : players) {
    std::string log = p->log();
    for (int i = 0; i < lines; ++i) {
      long t = lobby_bench::log_time_of(log, "<Zed> bench-" + std::to_string(i) + "-end");
      if (t < 0) ++missing;
      else latency.push_back(t - sent[i]);
    }
  }
  zed.close();
  reader.join();
  std::sort(latency.begin(), latency.end());
  if (latency.empty()) return 1;
  std::printf("chat lines %d x %zu receivers: median %ld ms, p99 %ld ms, max %ld ms, missing %d\n",
              lines, players.size(), latency[latency.size() / 2],
              latency[latency.size() * 99 / 100], latency.back(), missing);
  for (auto& p : players) p->stop();
  return missing == 0 ? 0 : 1;
}
