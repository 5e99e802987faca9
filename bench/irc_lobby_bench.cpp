// The IRC lobby screen in a real X window under Xvfb, fed by a scripted IRC server on
// loopback: 40 rooms, 300 users and 1,000 channel lines. First the idle cost of the real
// frame loop at its 16 ms pacing (CPU share of one core over 10 s, this thread only),
// then a flood of 100,000 server lines while the screen is shown, one poll and one drawn
// frame every 16 ms: the longest frame.
//
//   cmake -S . -B build-bench -DTALVEX_BENCH=ON && cmake --build build-bench -j2 --target irc_lobby_bench
//   build-bench/irc_lobby_bench [flood_lines]
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "window/app_window.h"
#include "bench_process.h"
#include "irc/irc_ops.h"
#include "irc/irc_session.h"
#include "irc_bench_settings.h"
#include "irc_flood_lines.h"
#include "platform/text_copy.h"
#include "support/line_peer.cpp"  // bench executables are built from one file each
#include "ui/xvfb_server.h"

namespace {
using Clock = std::chrono::steady_clock;

// Shared by the main thread and the server thread, which take turns through the three flags: serve
// sets filled, main answers with flood_go, and serve ends with flood_done. The flags are atomic
// because both threads touch them while running; flood_lines is a plain int, so it has to be set
// before the thread starts.
struct Script {
  LineServer server;
  int flood_lines = 100000;
  std::atomic<bool> filled{false};
  std::atomic<bool> flood_go{false};
  std::atomic<bool> flood_done{false};
};

// Joins lines into large sends, and sends only once the batch has passed 60000 bytes. Whatever is
// left stays in the batch, so the caller must send the remainder itself after its last line.
void send_batched(LinePeer* peer, std::string* batch, const std::string& line) {
  *batch += line + "\r\n";
  if (batch->size() > 60000) {
    peer->send_raw(*batch);
    batch->clear();
  }
}

// Runs on its own thread and plays the whole server side: welcome, channel joins, the names, rooms
// and chat that fill the screen, then the flood once main asks for it. If USER or the first PONG
// doesn't come, it returns with the later flags still false.
void serve(Script* s) {
  LinePeer peer = s->server.accept(10000);
  if (!peer.wait_line("USER ")) return;
  std::string batch;
  send_batched(&peer, &batch, ":irc.test 001 Duke :Welcome");
  for (const char* channel : IRC_LOBBY_CHANNELS) {
    send_batched(&peer, &batch, std::string(":Duke!u@h JOIN :") + channel);
  }
  // Fifteen replies of 20 names each: the first carries player0 to player19, the last player280 to
  // player299.
  for (int i = 0; i < 300; i += 20) {
    std::string names = ":irc.test 353 Duke = #TalvexLauncher :";
    for (int k = i; k < i + 20; ++k) names += "player" + std::to_string(k) + " ";
    send_batched(&peer, &batch, names);
  }
  send_batched(&peer, &batch, ":irc.test 366 Duke #TalvexLauncher :End of NAMES list");
  for (int i = 0; i < 40; ++i) {
    send_batched(&peer, &batch, ":host" + std::to_string(i) +
                                    "!u@h PRIVMSG #TalvexLauncher :!ROOM 203.0.113." +
                                    std::to_string(i + 1) + " 2001:db8::" + std::to_string(i + 1) +
                                    " 23514 " + std::to_string(i % 2) + " Some_Game Team_Dukematch");
  }
  for (int i = 0; i < 1000; ++i) {
    send_batched(&peer, &batch, ":player" + std::to_string(i % 300) +
                                    "!u@h PRIVMSG #TalvexLauncher :line " + std::to_string(i) +
                                    " of an ordinary conversation about maps, ports and pings");
  }
  // The PING travels behind all the earlier lines on the same connection, so its PONG shows that
  // the session has worked through them. It also goes out with the remainder that send_batched
  // left.
  batch += "PING :filled\r\n";
  peer.send_raw(batch);
  // The flood reuses this batch; without the clear, the tail of the fill would be sent a second
  // time.
  batch.clear();
  if (!peer.wait_line("PONG :filled", nullptr, 60000)) return;
  s->filled = true;
  while (!s->flood_go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  for (int i = 0; i < s->flood_lines; ++i) send_batched(&peer, &batch, bench::flood_line(i));
  batch += "PING :flood-done\r\n";
  peer.send_raw(batch);
  // Waits up to 600000 ms, the same ten minutes that main allows for the flood.
  if (peer.wait_line("PONG :flood-done", nullptr, 600000)) s->flood_done = true;
}

// User plus system time of the calling thread alone, so the scripted server's work in the same
// process isn't counted.
double thread_cpu_s() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Takes a copy so that sorting leaves the caller's order alone. The index is rounded down: with
// 200 values and p = 0.99, 0.99 * 199 = 197.01 picks element 197.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

long over(const std::vector<double>& values, double limit) {
  return std::count_if(values.begin(), values.end(), [&](double v) { return v > limit; });
}

// SDL timer callback, run outside the main thread, so it only queues an event for the frame loop
// to find. Returning 0 cancels the timer, which makes it fire once.
Uint32 push_quit(Uint32, void*) {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  return 0;
}

// One frame as the loop draws it while lines keep arriving; its parts in ms.
struct FrameCost {
  double poll, draw;  // wall time
  double cpu;         // this thread's CPU time for the whole frame
};

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The poll part covers event handling as well as irc_poll, and the draw part includes the present,
// where SDL may carry out queued drawing. There is no sleep inside: callers add their own pacing.
FrameCost flood_frame() {
  double cpu0 = thread_cpu_ms();
  auto t0 = Clock::now();
  g_app.clicked = 0;
  events_drain();
  irc_poll();
  auto t1 = Clock::now();
  frame_draw_screen();
  SDL_RenderPresent(g_app.renderer);
  auto t2 = Clock::now();
  return FrameCost{std::chrono::duration<double, std::milli>(t1 - t0).count(),
                   std::chrono::duration<double, std::milli>(t2 - t1).count(),
                   thread_cpu_ms() - cpu0};
}
}  // namespace

int main(int argc, char** argv) {
  Script script;
  if (argc > 1) script.flood_lines = std::atoi(argv[1]);
  XvfbServer x;
  if (!x.start()) {
    std::fprintf(stderr, "Xvfb is not available (package xvfb)\n");
    return 1;
  }
  std::string dir = bench::make_temp_dir();
  std::filesystem::current_path(dir);
  // The environment has to be in place before startup_run, and the last argument of 1 replaces
  // values inherited from the shell.
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const char* name : {"TALVEX_PUBLIC_IP_V4", "TALVEX_PUBLIC_IP_V6", "TALVEX_RESOLVER_V4",
                           "TALVEX_RESOLVER_V6", "TALVEX_IRC_SERVER", "TALVEX_IRC_PORT", "TALVEX_WINE"}) {
    setenv(name, "", 1);
  }
  // Start-up sees only the program name, so the flood_lines argument isn't passed on to the
  // launcher.
  char* args[] = {argv[0], nullptr};
  if (startup_run(1, args) != 0) return 1;
  int port = script.server.listen("127.0.0.1");
  if (port <= 0) return 1;
  bench::irc_settings_for_local_server(port);
  std::thread server_thread(serve, &script);
  irc_connect();
  g_app.screen = IRC_LOBBY;
  auto give_up = Clock::now() + std::chrono::seconds(60);
  while (!script.filled && Clock::now() < give_up) {
    flood_frame();
    SDL_Delay(16);
  }
  for (int i = 0; i < 10; ++i) flood_frame();  // the last lines and the first draws settle
  std::printf("IRC lobby: rooms=%d users=%d (table holds %d) log rows=%d\n", g_irc.room_count,
              g_irc.user_count, IRC_MAX_USERS, irc_log.count);

  // These 50 frames run back to back. The mean and longest times are for drawing only, while the
  // CPU figure covers the whole frame, polling included.
  double rest_total = 0, rest_longest = 0, rest_cpu = 0;
  for (int i = 0; i < 50; ++i) {
    FrameCost cost = flood_frame();
    rest_total += cost.draw;
    rest_cpu += cost.cpu;
    if (cost.draw > rest_longest) rest_longest = cost.draw;
  }
  std::printf("a frame drawn with nothing new: mean %.2f ms (CPU %.2f ms), longest %.2f ms\n",
              rest_total / 50, rest_cpu / 50, rest_longest);

  // Idle: the real frame loop, ended by a quit event after 10 s.
  g_app.mouse_x = 700;  // the pointer rests over the rooms panel
  g_app.mouse_y = 200;
  SDL_AddTimer(10000, push_quit, nullptr);
  double cpu0 = thread_cpu_s();
  auto w0 = Clock::now();
  frame_loop_run();
  double wall = std::chrono::duration<double>(Clock::now() - w0).count();
  // CPU seconds over wall seconds: 0.15 s used in 10 s gives 1.5 %.
  double idle_share = 100.0 * (thread_cpu_s() - cpu0) / wall;
  std::printf("idle at 16 ms pacing under Xvfb, %.1f s: CPU %.2f %% of one core (goal <= 1.5 %%)\n",
              wall, idle_share);

  // Flood while shown.
  g_app.running = 1;
  script.flood_go = true;
  double longest = 0, total = 0, longest_poll = 0, longest_draw = 0, longest_cpu = 0, total_cpu = 0;
  std::vector<double> walls, cpus;
  long frames = 0;
  give_up = Clock::now() + std::chrono::minutes(10);
  // Ends when the final PONG is in, after ten minutes, or as soon as the connection is lost.
  while (!script.flood_done && Clock::now() < give_up && g_irc.socket != NET_NO_SOCKET) {
    FrameCost cost = flood_frame();
    // The 16 ms delay is left out, so this is the frame's own work.
    double ms = cost.poll + cost.draw;
    if (ms > longest) longest = ms;
    if (cost.poll > longest_poll) longest_poll = cost.poll;
    if (cost.draw > longest_draw) longest_draw = cost.draw;
    if (cost.cpu > longest_cpu) longest_cpu = cost.cpu;
    total_cpu += cost.cpu;
    walls.push_back(ms);
    cpus.push_back(cost.cpu);
    total += ms;
    ++frames;
    SDL_Delay(16);
  }
  std::printf("flood of %d lines while shown: %s, %ld frames, longest frame %.2f ms "
              "(goal < 20 ms), mean %.2f ms; longest poll %.2f ms, longest draw %.2f ms\n",
              script.flood_lines, script.flood_done ? "all handled" : "NOT ALL HANDLED", frames,
              longest, frames ? total / static_cast<double>(frames) : 0.0, longest_poll,
              longest_draw);
  std::printf("  the same frames in CPU time of this thread (what the machine's load does not "
              "inflate): longest %.2f ms, mean %.2f ms\n",
              longest_cpu, frames ? total_cpu / static_cast<double>(frames) : 0.0);
  std::printf("  99th percentile: %.2f ms wall, %.2f ms CPU; frames over 20 ms: %ld wall, %ld CPU\n",
              percentile(walls, 0.99), percentile(cpus, 0.99), over(walls, 20.0), over(cpus, 20.0));
  irc_disconnect();
  // The thread holds a pointer to script, and destroying a std::thread that is still joinable ends
  // the program.
  server_thread.join();
  shutdown_run();
  // Steps out of the temporary directory before deleting it, and only after shutdown_run, which
  // still runs inside it.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return script.flood_done ? 0 : 1;
}
