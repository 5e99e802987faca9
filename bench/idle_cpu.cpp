// CPU use of an idle launcher at the normal 16 ms frame pacing, in a real X window
// under Xvfb (and headless for comparison), measured from /proc over 10 s.
#include <chrono>
#include <filesystem>
#include <thread>

#include "bench_process.h"
#include "ui/xvfb_server.h"

namespace {
struct Idle {
  double cpu_percent;
  double peak_rss_mb;
};

Idle measure_idle(const std::vector<std::string>& env) {
  std::string dir = bench::make_temp_dir();
  pid_t pid = bench::spawn_launcher(dir, env);
  Idle result = {-1, -1};
  if (pid <= 0) return result;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // past start-up
  long t0 = bench::cpu_ticks(pid);
  auto w0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  long t1 = bench::cpu_ticks(pid);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  result.cpu_percent =
      100.0 * static_cast<double>(t1 - t0) / static_cast<double>(sysconf(_SC_CLK_TCK)) / wall;
  result.peak_rss_mb = static_cast<double>(bench::status_kb(pid, "VmHWM")) / 1024.0;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(dir);
  return result;
}
}  // namespace

int main() {
  XvfbServer x;
  if (!x.start()) {
    std::fprintf(stderr, "Xvfb is not available (package xvfb)\n");
    return 1;
  }
  Idle window = measure_idle({"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display()});
  Idle headless = measure_idle({"SDL_VIDEODRIVER=dummy"});
  std::printf("idle CPU at 16 ms pacing, 10 s sample (share of one core):\n");
  std::printf("  X window under Xvfb: %.1f %%  (goal <= 5 %%), peak RSS %.1f MB\n",
              window.cpu_percent, window.peak_rss_mb);
  std::printf("  headless (dummy):    %.1f %%, peak RSS %.1f MB\n", headless.cpu_percent,
              headless.peak_rss_mb);
  return 0;
}
