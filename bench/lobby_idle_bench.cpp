// CPU share of a hosting launcher whose game lobby screen sits idle in a real X window
// (Xvfb, software renderer) with seven console players joined over loopback: the host
// pings them every 3 s and broadcasts the table, so the screen changes only then.
// Measured from /proc over 15 s.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench_process.h"
#include "ui/xvfb_server.h"

// TALVEX_BENCH_SCREEN=2000x1300x24: a desktop wider than 1800 pixels, where the window
// opens at twice the picture.
int main() {
  XvfbServer x;
  const char* screen_size = std::getenv("TALVEX_BENCH_SCREEN");
  if (!x.start(screen_size && screen_size[0] ? screen_size : "1280x800x24")) {
    std::fprintf(stderr, "Xvfb is not available (package xvfb)\n");
    return 1;
  }
  std::string host_dir = bench::make_temp_dir();
  std::string exe = host_dir + "/eduke32";
  std::ofstream(exe) << "stand-in";
  std::string log = host_dir + "/talvex.log";
  pid_t host = bench::spawn_launcher(
      host_dir, {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "TALVEX_LOG=" + log},
      {"host", exe, "-name", "Host"});
  if (host <= 0) return 1;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::vector<pid_t> players;
  std::vector<std::string> dirs;
  for (int i = 1; i <= 7; i++) {
    dirs.push_back(bench::make_temp_dir());
    players.push_back(bench::spawn_launcher(dirs.back(), {"SDL_VIDEODRIVER=dummy"},
                                            {"join", "127.0.0.1:23514", exe, "-name",
                                             "P" + std::to_string(i)}));
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));  // joined, greeted, ready
  long t0 = bench::cpu_ticks(host);
  auto w0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(15));
  long t1 = bench::cpu_ticks(host);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  double cpu = 100.0 * static_cast<double>(t1 - t0) / static_cast<double>(sysconf(_SC_CLK_TCK)) / wall;
  std::ifstream in(log);
  std::string line;
  int joined = 0;
  while (std::getline(in, line)) joined += line.find("JOINED") != std::string::npos;
  std::printf("hosting lobby screen, Xvfb, software renderer, %d joins logged, pings every 3 s\n",
              joined);
  std::printf("  host CPU while idle: %.2f%% of one core over %.1f s (goal <= 1.5%%)\n", cpu, wall);
  for (pid_t p : players) kill(p, SIGTERM);
  for (pid_t p : players) waitpid(p, nullptr, 0);
  kill(host, SIGTERM);
  waitpid(host, nullptr, 0);
  for (const std::string& d : dirs) std::filesystem::remove_all(d);
  std::filesystem::remove_all(host_dir);
  return 0;
}
