// A flood of 100,000 server lines (a long LIST reply and a busy channel) against the
// in-process IRC session, polled the way the frame loop polls it: one irc_poll per frame,
// 16 ms apart. Reports the longest frame, the time to work through the flood and the
// peak memory of the process. With "short" as third argument the flood is of 10-byte lines
// (CR LF included) that each add a row to the IRC log; run it with and without TALVEX_LOG.
//
//   cmake -S . -B build-bench -DTALVEX_BENCH=ON && cmake --build build-bench -j2 --target irc_flood_bench
//   build-bench/irc_flood_bench [lines] [frame_sleep_ms] [short]
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/settings.h"
#include "irc/irc_session.h"
#include "irc_bench_settings.h"
#include "platform/text_copy.h"
#include "irc_flood_lines.h"
#include "support/line_peer.cpp"  // bench executables are built from one file each

namespace {
using Clock = std::chrono::steady_clock;

// CPU time of this thread: on a loaded machine a frame's wall time also counts the time the
// scheduler gave to other programs.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void serve(LineServer* server, int lines, bool short_lines, std::atomic<bool>* done,
           Clock::time_point* flood_start) {
  LinePeer peer = server->accept(5000);
  if (!peer.wait_line("USER ")) return;
  peer.send_line(":irc.test 001 Duke :Welcome", "\r\n");
  for (const char* channel : IRC_LOBBY_CHANNELS) {
    peer.send_line(std::string(":Duke!u@h JOIN :") + channel, "\r\n");
  }
  *flood_start = Clock::now();
  std::string batch;
  for (int i = 0; i < lines; ++i) {
    batch += short_lines ? std::string(bench::SHORT_FLOOD_LINE) : bench::flood_line(i) + "\r\n";
    if (batch.size() > 60000) {
      peer.send_raw(batch);
      batch.clear();
    }
  }
  batch += "PING :flood-done\r\n";
  peer.send_raw(batch);
  if (peer.wait_line("PONG :flood-done", nullptr, 600000)) done->store(true);
}
}  // namespace

int main(int argc, char** argv) {
  int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  int frame_sleep_ms = argc > 2 ? std::atoi(argv[2]) : 16;
  bool short_lines = argc > 3 && std::string(argv[3]) == "short";
  LineServer server;
  int port = server.listen("127.0.0.1");
  if (port <= 0) return 1;
  bench::irc_settings_for_local_server(port);

  std::atomic<bool> done{false};
  Clock::time_point flood_start = Clock::now();
  std::thread server_thread(serve, &server, lines, short_lines, &done, &flood_start);
  irc_connect();

  double longest_ms = 0;
  double longest_cpu_ms = 0;
  double busy_ms = 0;
  long frames = 0;
  auto give_up = Clock::now() + std::chrono::minutes(10);
  // The server's name is looked up on a worker thread before the socket exists.
  while (!done.load() && Clock::now() < give_up && (g_irc.socket != NET_NO_SOCKET || irc_lookup_pending())) {
    auto t0 = Clock::now();
    double cpu0 = thread_cpu_ms();
    irc_poll();
    double cpu = thread_cpu_ms() - cpu0;
    if (cpu > longest_cpu_ms) longest_cpu_ms = cpu;
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (ms > longest_ms) longest_ms = ms;
    busy_ms += ms;
    ++frames;
    if (frame_sleep_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(frame_sleep_ms));
  }
  double total_s = std::chrono::duration<double>(Clock::now() - flood_start).count();
  server_thread.join();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("lines=%d (%s) handled=%s frames=%ld frame_sleep=%dms\n", lines, short_lines ? "10 bytes" : "mixed",
              done.load() ? "all" : "NOT ALL", frames, frame_sleep_ms);
  std::printf("longest frame: %.2f ms (CPU %.2f ms)   time in irc_poll: %.0f ms   wall time: %.1f s\n",
              longest_ms, longest_cpu_ms, busy_ms, total_s);
  std::printf("users=%d rooms=%d   peak memory (max RSS): %ld KiB\n", g_irc.user_count, g_irc.room_count,
              usage.ru_maxrss);
  irc_disconnect();
  return done.load() ? 0 : 1;
}
