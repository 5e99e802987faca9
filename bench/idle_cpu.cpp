// CPU use of an idle launcher at the normal 16 ms frame pacing, in a real X window
// under Xvfb (and headless for comparison), measured from /proc over 10 s, with the
// peak resident memory of the real binary.
//
//   idle_cpu [menu|irc_settings|credits|join|join_lan]   the screen left open (default: menu)
//
// join_lan is the join screen with its LAN GAMES list asking every 3 s: it broadcasts, so
// run it only inside a network namespace (ip netns exec NS build/idle_cpu join_lan).
//
// TALVEX_BENCH_SCREEN=2000x1300x24 gives Xvfb a desktop wider than 1800 pixels, where the
// launcher's first start opens its window at twice the picture (1800 x 1240).
//
// A screen other than the menu is reached as a player would, with xdotool on the window.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "bench_process.h"
#include "ui/xvfb_server.h"

namespace {
struct Idle {
  double cpu_percent;
  double peak_rss_mb;
};

struct ScreenSteps {
  const char* name;
  const char* xdotool;  // WID stands for the window; "" for none
  const char* lan = "TALVEX_LAN=0";
};

const ScreenSteps kScreens[] = {
    {"menu", ""},
    {"irc_settings", "mousemove --window WID 450 186 click 1 mousemove --window WID 890 10"},
    {"credits", "windowfocus WID type vorpax"},
    {"join", "mousemove --window WID 450 314 click 1 mousemove --window WID 890 10"},
    {"join_lan", "mousemove --window WID 450 314 click 1 mousemove --window WID 890 10", "TALVEX_LAN=1"},
};

void reach_screen(const std::string& display, pid_t pid, const ScreenSteps& screen) {
  if (!screen.xdotool[0]) return;
  std::string find = "DISPLAY=" + display + " timeout 20 xdotool search --sync --pid " +
                     std::to_string(pid) + " --name 'Talvex Launcher' | head -1";
  FILE* out = popen(find.c_str(), "r");
  char wid[64] = {0};
  if (!out) return;
  if (!fgets(wid, sizeof wid, out)) wid[0] = 0;
  pclose(out);
  wid[std::strcspn(wid, "\n")] = 0;
  std::string steps = screen.xdotool;
  for (size_t at; (at = steps.find("WID")) != std::string::npos;) steps.replace(at, 3, wid);
  std::string cmd = "DISPLAY=" + display + " xdotool " + steps;
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "xdotool failed: %s\n", cmd.c_str());
}

Idle measure_idle(const std::vector<std::string>& env, const std::string& display,
                  const ScreenSteps& screen) {
  std::string dir = bench::make_temp_dir();
  std::vector<std::string> all = env;
  all.push_back(screen.lan);
  pid_t pid = bench::spawn_launcher(dir, all);
  Idle result = {-1, -1};
  if (pid <= 0) return result;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // past start-up
  if (!display.empty()) reach_screen(display, pid, screen);
  std::this_thread::sleep_for(std::chrono::seconds(1));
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

int main(int argc, char** argv) {
  const ScreenSteps* screen = &kScreens[0];
  if (argc > 1) {
    screen = nullptr;
    for (const ScreenSteps& s : kScreens) {
      if (std::strcmp(s.name, argv[1]) == 0) screen = &s;
    }
    if (!screen) {
      std::fprintf(stderr, "usage: idle_cpu [menu|irc_settings|credits|join|join_lan]\n");
      return 2;
    }
  }
  XvfbServer x;
  const char* screen_size = std::getenv("TALVEX_BENCH_SCREEN");
  if (!x.start(screen_size && screen_size[0] ? screen_size : "1280x800x24")) {
    std::fprintf(stderr, "Xvfb is not available (package xvfb)\n");
    return 1;
  }
  Idle window = measure_idle({"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display()}, x.display(), *screen);
  std::printf("idle CPU at 16 ms pacing on the %s screen, 10 s sample (share of one core):\n",
              screen->name);
  std::printf("  X window under Xvfb: %.1f %%  (goal <= 1 %% on the menu), peak RSS %.1f MB"
              " (goal < 40 MB)\n",
              window.cpu_percent, window.peak_rss_mb);
  if (screen == &kScreens[0]) {
    Idle headless = measure_idle({"SDL_VIDEODRIVER=dummy"}, "", *screen);
    std::printf("  headless (dummy):    %.1f %%, peak RSS %.1f MB\n", headless.cpu_percent,
                headless.peak_rss_mb);
  }
  return 0;
}
