// Start-up time of the headless launcher, from process start to its first presented
// frame (median of 10 runs), and its peak resident memory. SDL's dummy video driver
// writes each presented frame to a file when asked to; the benchmark watches the
// working directory with inotify and stops the clock when the first one is created.
#include <sys/inotify.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bench_process.h"

namespace {
using Clock = std::chrono::steady_clock;

// Waits (at most 10 s) for a frame dump to appear in the watched directory.
bool wait_first_frame(int inotify_fd) {
  alignas(inotify_event) char buf[4096];
  pollfd p = {inotify_fd, POLLIN, 0};
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(inotify_fd, buf, sizeof buf);
    for (ssize_t off = 0; off < n;) {
      const inotify_event* e = reinterpret_cast<const inotify_event*>(buf + off);
      if (e->len && std::strncmp(e->name, "SDL_window", 10) == 0) return true;
      off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return false;
}

// Stops the launcher with SIGTERM; returns its peak RSS in kB (or -1) and exit code.
long stop_and_peak_rss(pid_t pid, int* exit_code) {
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return usage.ru_maxrss;
}

// CPU time the process has used so far, in ms (/proc/PID/schedstat, nanoseconds): on a
// loaded machine the wall time to the first frame mostly measures the wait for a core.
double cpu_ms(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  in >> ns;
  return ns / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
}  // namespace

int main() {
  const int kRuns = 10;
  std::vector<double> startup_ms;
  std::vector<double> rss_kb;
  std::vector<double> startup_cpu_ms;
  for (int run = 0; run < kRuns; ++run) {
    std::string dir = bench::make_temp_dir();
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(fd, dir.c_str(), IN_CREATE);
    auto start = Clock::now();
    pid_t pid = bench::spawn_launcher(
        dir, {"SDL_VIDEODRIVER=dummy", "SDL_VIDEO_DUMMY_SAVE_FRAMES=1"});
    bool presented = pid > 0 && wait_first_frame(fd);
    auto first_frame = Clock::now();
    if (presented) startup_cpu_ms.push_back(cpu_ms(pid));
    close(fd);
    int exit_code = -1;
    if (pid > 0) stop_and_peak_rss(pid, &exit_code);
    if (!presented) {
      std::fprintf(stderr, "run %d: no frame presented\n", run);
      return 1;
    }
    startup_ms.push_back(std::chrono::duration<double, std::milli>(first_frame - start).count());

    // Memory without the frame dumps: idle at the normal frame pacing for 1.5 s.
    pid = bench::spawn_launcher(dir, {"SDL_VIDEODRIVER=dummy"});
    usleep(1500000);
    rss_kb.push_back(static_cast<double>(stop_and_peak_rss(pid, &exit_code)));
    if (exit_code != 0) std::fprintf(stderr, "run %d: exit code %d\n", run, exit_code);
    std::filesystem::remove_all(dir);
  }
  std::printf("start-up to first presented frame, headless, %d runs:\n", kRuns);
  std::printf("  median %.1f ms  (min %.1f, max %.1f; goal < 50 ms)\n", median(startup_ms),
              *std::min_element(startup_ms.begin(), startup_ms.end()),
              *std::max_element(startup_ms.begin(), startup_ms.end()));
  std::printf("  CPU time used by then: median %.1f ms\n", median(startup_cpu_ms));
  std::printf("peak RSS, headless, after 1.5 s:\n");
  std::printf("  median %.1f MB  (max %.1f MB; goal < 40 MB)\n", median(rss_kb) / 1024.0,
              *std::max_element(rss_kb.begin(), rss_kb.end()) / 1024.0);
  return 0;
}
