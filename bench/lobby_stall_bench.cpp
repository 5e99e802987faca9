// A client that stops reading while the host keeps talking: how long the host's frames
// get. A host in this process with 6 reading clients and 1 that never reads, each frame
// relaying five 20 KB chat lines plus the usual poll, argument tick and ping round; the
// frame is timed without its 16 ms sleep. Prints the longest frame, how many frames took
// 50 ms or more, and when the stalled client was dropped.
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/message_log.h"
#include "app/settings.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"
#include "support/launcher_process.cpp"  // free_tcp_port
#include "support/line_peer.cpp"

namespace {
using Clock = std::chrono::steady_clock;
std::atomic<int> g_drops{0};

void count_drops(const MessageLog*, const char* text) {
  if (std::string(text).find("DROPPED") != std::string::npos) ++g_drops;
}

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
}  // namespace

int main() {
  for (const char* v : {"TALVEX_PUBLIC_IP_V4", "TALVEX_PUBLIC_IP_V6", "TALVEX_RESOLVER_V4",
                        "TALVEX_RESOLVER_V6"}) {
    setenv(v, "", 1);
  }
  log_add_observer(count_drops);
  int port = free_tcp_port();
  std::snprintf(g_settings.host_lobby_port, sizeof g_settings.host_lobby_port, "%d", port);
  g_lobby.hosting = 1;
  host_start();
  if (g_lobby.listen_primary < 0) return 1;

  std::vector<LinePeer> peers(7);
  for (int i = 0; i < 7; ++i) {
    if (!peers[i].connect("127.0.0.1", port)) return 1;
    lobby_poll();
    peers[i].send_line("HELLO DUKE3DLOBBY/2 P" + std::to_string(i) + " 23513 - x.exe");
    for (int f = 0; f < 20; ++f) lobby_poll();
  }
  int small = 4096;
  setsockopt(peers[6].fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  std::atomic<bool> stop{false};
  std::thread drain([&] {
    char buf[65536];
    while (!stop) {
      bool any = false;
      for (int i = 0; i < 6; ++i) any |= recv(peers[i].fd(), buf, sizeof buf, MSG_DONTWAIT) > 0;
      if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  std::string text(20000, 'x');
  std::vector<double> frames;
  int drop_frame = -1;
  for (int f = 0; f < 300; ++f) {  // about 5 s of frames
    Clock::time_point t = Clock::now();
    for (int i = 0; i < 5; ++i) send_chat(text.c_str());
    lobby_poll();
    args_sync_tick();
    ping_round();
    frames.push_back(ms_since(t));
    if (drop_frame < 0 && g_drops > 0) drop_frame = f;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  stop = true;
  drain.join();
  double longest = *std::max_element(frames.begin(), frames.end());
  int slow50 = static_cast<int>(std::count_if(frames.begin(), frames.end(), [](double v) { return v >= 50; }));
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  std::printf("frames %zu, median %.2f ms, longest %.1f ms, frames >= 50 ms: %d\n", frames.size(),
              sorted[sorted.size() / 2], longest, slow50);
  std::printf("stalled client dropped: %s (frame %d), drops logged: %d, players left: %d\n",
              g_drops > 0 ? "yes" : "no", drop_frame, g_drops.load(), count_players());
  lobby_shutdown();
  return g_drops == 1 ? 0 : 1;
}
