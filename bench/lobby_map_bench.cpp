// A 4 MiB map from the host to 7 real client processes over loopback: wall time from the
// start of map_send_to_all until the last client has logged the complete reception (its
// TALVEX_LOG stamp). The host runs in this process with its real lobby code; the clients
// are console joins (four over IPv4, three over IPv6 on a private loopback).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "app/message_log.h"
#include "app/settings.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "lobby_bench_support.h"

namespace {
int g_joined = 0;
void count_joins(const MessageLog*, const char* text) {
  if (std::string(text).find("JOINED") != std::string::npos) ++g_joined;
}
}  // namespace

int main() {
  lobby_bench::quiet_services();
  PrivateNetwork net;
  if (!net.ok() || !net.add_ipv6("fd77::1")) {
    std::printf("needs a private network namespace (root)\n");
    return 1;
  }
  log_add_observer(count_joins);
  std::string dir = make_temp_dir("map-bench");
  std::snprintf(g_settings.maps_dir, sizeof g_settings.maps_dir, "%s", dir.c_str());
  int port = free_tcp_port();
  std::snprintf(g_settings.host_lobby_port, sizeof g_settings.host_lobby_port, "%d", port);
  g_lobby.hosting = 1;
  host_start();
  std::vector<std::unique_ptr<LauncherProcess>> clients;
  for (int i = 1; i <= 7; ++i) {
    clients.push_back(std::make_unique<LauncherProcess>());
    std::string target = (i % 2 ? "127.0.0.1:" : "[fd77::1]:") + std::to_string(port);
    clients.back()->start({"join", target, "duke3d_w32.exe", "-name", "C" + std::to_string(i)});
  }
  for (int i = 0; i < 2000 && g_joined < 7; ++i) {
    lobby_poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (g_joined < 7) return 1;
  std::string path = dir + "/bench4.map";
  {
    std::ofstream out(path, std::ios::binary);
    for (long i = 0; i < MAP_MAX_BYTES; ++i) out.put(static_cast<char>((i * 2654435761u) >> 13));
  }
  std::string bytes = read_file(path);

  long start = lobby_bench::now_ms_of_day();
  auto t0 = std::chrono::steady_clock::now();
  map_send_to_all(path.c_str());
  double send_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  long last = -1;
  int complete = 0;
  for (auto& c : clients) {
    long t = -1;
    for (int i = 0; i < 1000 && t < 0; ++i) {
      lobby_poll();
      t = lobby_bench::log_time_of(c->log(), ">>> .MAP RECEIVED  |  bench4.map");
      if (t < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (t > last) last = t;
    std::string got = read_file(c->dir() + "/bench4.map");
    complete += t >= 0 && got == bytes ? 1 : 0;
  }
  std::printf("4 MiB map to 7 clients: send call %.0f ms, until the last client had it %ld ms; "
              "complete and identical at %d/7 clients\n", send_ms, last - start, complete);
  lobby_shutdown();
  for (auto& c : clients) c->stop();
  std::string rm = "rm -rf '" + dir + "'";
  if (std::system(rm.c_str()) != 0) return 1;
  return complete == 7 ? 0 : 1;
}
