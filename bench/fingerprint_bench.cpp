// A 50 MB game file hashed on the worker while the host's lobby goes on: wall time until
// the host's own fingerprint is in, and the longest lobby_poll call meanwhile (the frame's
// own work; the frame loop sleeps the rest of its 16 ms). A console client is joined and
// chatting so that the lobby has lines to serve.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "app/settings.h"
#include "lobby/fingerprint.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/fingerprint_rows.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "lobby_bench_support.h"

int main() {
  lobby_bench::quiet_services();
  std::string dir = make_temp_dir("fp-bench");
  std::string exe = dir + "/duke3d.exe";
  {
    std::ofstream out(exe, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int mb = 0; mb < 50; ++mb) out << block;
  }
  std::snprintf(g_settings.exe_path, sizeof g_settings.exe_path, "%s", exe.c_str());
  int port = free_tcp_port();
  std::snprintf(g_settings.host_lobby_port, sizeof g_settings.host_lobby_port, "%d", port);
  g_lobby.hosting = 1;
  host_start();
  LauncherProcess client;
  client.start({"join", "127.0.0.1:" + std::to_string(port), "duke3d_w32.exe", "-name", "Ann"});
  for (int i = 0; i < 1000 && count_players() < 2; ++i) {
    lobby_poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (int round = 0; round < 3; ++round) {
    fingerprint_cache_clear();
    fingerprint_reset();
    auto t0 = std::chrono::steady_clock::now();
    double longest = 0;
    int frames = 0;
    while (!fingerprint_own_known()) {
      if (frames % 10 == 0) client.type("chat line while hashing\n");
      auto f0 = std::chrono::steady_clock::now();
      lobby_poll();
      host_table_flush();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count();
      if (ms > longest) longest = ms;
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("50 MB hashed on the worker in %.0f ms; %d frames meanwhile, longest lobby frame %.2f ms\n",
                total, frames, longest);
  }
  lobby_shutdown();
  client.stop();
  std::string rm = "rm -rf '" + dir + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
