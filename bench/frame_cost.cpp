// Frame cost of a text-heavy frame (200 strings in the three fonts plus the widget
// kit) on the software renderer, with the text cache and without it, in one run.
// Headless: SDL's dummy video driver.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/app_state.h"
#include "ui/kit.h"
#include "ui/status_bar.h"
#include "ui/text_cache.h"

namespace {
char g_field_a[64] = "2001:db8::17";
char g_field_b[64] = "secret";
int g_check_a = 1;
int g_check_b = 0;

void draw_frame() {
  ui_clear_background();
  ui_banner();
  const Theme& t = theme_current();
  TTF_Font* fonts[] = {g_app.font_small, g_app.font_ui, g_app.font_large};
  for (int i = 0; i < 200; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "<Player%d> line %d of the lobby chat, gg", i % 8, i);
    TTF_Font* font = fonts[i % 3];
    ui_text(font, 12 + (i / 40) * 175, 100 + (i % 40) * 12, i % 2 ? t.text : t.ok, line);
  }
  ui_panel(560, 50, 320, 300);
  ui_button(250, 162, 400, 48, "[ 0 ]  IRC   #TalvexLauncher", 1);
  ui_button(250, 226, 400, 48, "[ 1 ]  HOST   GAME", 1);
  ui_button(250, 290, 400, 48, "[ 2 ]  JOIN   GAME", 0);
  ui_small_button(330, 414, 240, 28, "[ THEME: YELLOW/BLACK ]", 1);
  ui_checkbox(450, &g_check_a, "Password protected");
  ui_checkbox(480, &g_check_b, "Override public address");
  ui_text_field(60, 520, 300, 30, "JOIN ADDRESS (IPv6)", g_field_a, sizeof g_field_a, 0);
  ui_text_field(400, 520, 300, 30, "PASSWORD", g_field_b, sizeof g_field_b, 1);
  status_bar_draw();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double thread_cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double time_frame_us() {
  double start = thread_cpu_us();
  draw_frame();
  SDL_RenderPresent(g_app.renderer);
  return thread_cpu_us() - start;
}
}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  g_app.theme = &theme_yellow_black;
  g_app.window = SDL_CreateWindow("bench", 0, 0, 900, 620, SDL_WINDOW_HIDDEN);
  g_app.renderer = SDL_CreateRenderer(g_app.window, -1, SDL_RENDERER_SOFTWARE);
  g_app.font_large = font_open(22);
  g_app.font_ui = font_open(16);
  g_app.font_small = font_open(13);
  if (!g_app.renderer || !g_app.font_large || !g_app.font_ui || !g_app.font_small) return 1;
  g_app.mouse_x = 300;
  g_app.mouse_y = 180;

  // The renderer queues drawing and does the work at present, so a frame is timed
  // through its present. Time is the thread's CPU time, and short blocks of cached and
  // uncached frames alternate, so that load from other processes falls on both alike.
  const int kBlocks = 15;
  const int kBlockFrames = 20;
  std::vector<double> cached, uncached;
  draw_frame();  // warm the cache
  for (int b = 0; b < kBlocks; ++b) {
    text_cache_set_enabled(false);
    for (int i = 0; i < kBlockFrames; ++i) uncached.push_back(time_frame_us());
    text_cache_set_enabled(true);
    for (int i = 0; i < kBlockFrames; ++i) cached.push_back(time_frame_us());
  }
  double c = median(cached), u = median(uncached);
  std::printf("text-heavy frame (200 strings in 3 fonts + kit), software renderer,\n");
  std::printf("median of %d frames each, draw + present, thread CPU time\n", kBlocks * kBlockFrames);
  std::printf("  without text cache: %8.1f us\n", u);
  std::printf("  with text cache:    %8.1f us\n", c);
  std::printf("  ratio cached/uncached: %.3f (goal <= 0.6)\n", c / u);
  TextCacheStats s = text_cache_stats();
  std::printf("cache: %d entries, %zu bytes\n", s.entries, s.bytes);

  text_cache_clear();
  TTF_CloseFont(g_app.font_large);
  TTF_CloseFont(g_app.font_ui);
  TTF_CloseFont(g_app.font_small);
  SDL_DestroyRenderer(g_app.renderer);
  SDL_DestroyWindow(g_app.window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
