// A hostile IRC server that floods PINGs and never reads what the session sends, against
// the in-process session polled the way the frame loop polls it (one irc_poll per frame,
// 16 ms apart). Prints the process's memory and the session's unsent output each second,
// and whether the link is still up.
//
//   cmake -S . -B build-bench -DTALVEX_BENCH=ON && cmake --build build-bench -j2 --target irc_ping_flood_bench
//   build-bench/irc_ping_flood_bench [seconds]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "app/settings.h"
#include "irc/irc_send_queue.h"
#include "irc/irc_session.h"
#include "irc_bench_settings.h"
#include "platform/text_copy.h"
#include "support/line_peer.cpp"  // bench executables are built from one file each

namespace {
using Clock = std::chrono::steady_clock;

long rss_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

void serve(LineServer* server, std::atomic<bool>* stop) {
  LinePeer peer = server->accept(5000);
  if (!peer.wait_line("USER ")) return;
  peer.send_line(":irc.test 001 Duke :Welcome", "\r\n");
  // From here on nothing is read: the session's PONGs stay in its buffers.
  const std::string payload(400, 'p');
  std::string batch;
  for (int i = 0; i < 100; ++i) batch += "PING :" + payload + "\r\n";
  while (!stop->load() && peer.send_raw(batch)) {
  }
}
}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 50;
  LineServer server;
  int port = server.listen("127.0.0.1");
  if (port <= 0) return 1;
  bench::irc_settings_for_local_server(port);

  std::atomic<bool> stop{false};
  std::thread server_thread(serve, &server, &stop);
  irc_connect();
  auto start = Clock::now();
  auto next_report = start;
  std::printf("  s   RSS KiB   unsent bytes   link\n");
  while (Clock::now() - start < std::chrono::seconds(seconds)) {
    irc_poll();
    if (Clock::now() >= next_report) {
      double at = std::chrono::duration<double>(Clock::now() - start).count();
      std::printf("%3.0f  %8ld  %13zu   %s\n", at, rss_kib(), irc_queue_unsent(&g_irc.out),
                  g_irc.socket != NET_NO_SOCKET ? "up" : "lost");
      std::fflush(stdout);
      next_report += std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  stop.store(true);
  irc_disconnect();
  server.close();
  server_thread.join();
  return 0;
}
