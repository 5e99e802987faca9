// The game lobby screen with 8 players and 500 chat lines on the software renderer in a
// real X window (Xvfb): the median cost of drawing and presenting a frame, and the chat
// view's cost with a full log against 20 lines, in one run.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/app_state.h"
#include "app/message_log.h"
#include "lobby/player_table.h"
#include "ui/chat_view.h"
#include "ui/kit.h"
#include "ui/screens/lobby_screen.h"
#include "ui/status_bar.h"
#include "ui/xvfb_server.h"

namespace {
// CPU time of the calling thread alone, in microseconds. Time spent waiting, and the work the X
// server does in its own process, are not in it.
double thread_cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values: 300 samples give index 150. The vector must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Slot 0 is the local host and must agree with my_index below. The odd slots are ready, and pings
// run from 20 ms in steps of 40 to 300 ms in slot 7. MAX_PLAYERS must not exceed the eight names.
void fill_players() {
  table_init();
  const char* names[8] = {"Host", "Ann", "Bo", "Cyd", "Dee", "Eli", "Fay", "Gus"};
  for (int i = 0; i < MAX_PLAYERS; i++) {
    PlayerSlot& s = g_players.slots[i];
    s.in_use = 1;
    s.is_local = i == 0;
    snprintf(s.name, sizeof s.name, "%s", names[i]);
    s.ready = i % 2;
    s.ping_ms = 20 + 40 * i;
  }
  g_lobby.hosting = 1;
  g_lobby.my_index = 0;
}

// Appends without clearing. Every seventh line is a short join notice, so 20 lines are 3 notices
// (0, 7, 14) and 17 long chat lines.
void add_chat(int lines) {
  for (int i = 0; i < lines; i++) {
    if (i % 7 == 0) {
      chat_log_add("*** %s JOINED (%d) ***", "Ann", i);
    } else {
      chat_log_add("<Player%d> line %d of the lobby chat, long enough to wrap onto a second "
                   "row in the panel, gg wp", i % 8, i);
    }
  }
}

double frame_us() {
  double start = thread_cpu_us();
  ui_clear_background();
  draw_lobby_screen();
  status_bar_draw();
  // SDL may hold drawing back until the present, so the present belongs inside the timed stretch.
  SDL_RenderPresent(g_app.renderer);
  return thread_cpu_us() - start;
}

// Clears and presents just as frame_us does, so both log lengths carry the same fixed cost and
// differ only in the chat view.
double chat_view_us() {
  double start = thread_cpu_us();
  ui_clear_background();
  chat_view_draw(&chat_log, ChatRect{20, 88, 527, 368}, g_app.font_ui, 0);
  SDL_RenderPresent(g_app.renderer);
  return thread_cpu_us() - start;
}
}  // namespace

int main() {
  XvfbServer x;
  if (!x.start()) {
    std::fprintf(stderr, "Xvfb is not available (package xvfb)\n");
    return 1;
  }
  // SDL reads both variables when its video part starts, so they must be set before SDL_Init.
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // Set before the window exists, to keep SDL from putting the window's surface on screen through
  // an accelerated renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  g_app.theme = &theme_yellow_black;
  g_app.window = SDL_CreateWindow("Talvex Launcher", 0, 0, 900, 620, SDL_WINDOW_SHOWN);
  g_app.renderer = SDL_CreateRenderer(g_app.window, -1, SDL_RENDERER_SOFTWARE);
  g_app.font_large = font_open(22);
  g_app.font_ui = font_open(16);
  g_app.font_small = font_open(13);
  // A failed window is caught here too, since SDL_CreateRenderer returns null for a null window.
  if (!g_app.renderer || !g_app.font_large || !g_app.font_ui || !g_app.font_small) return 1;
  // A fixed pointer position keeps any hover drawing the same in every frame.
  g_app.mouse_x = 300;
  g_app.mouse_y = 300;
  fill_players();

  // Short alternating blocks, so load from other processes falls on both alike.
  const int kBlocks = 15;
  const int kBlockFrames = 20;
  add_chat(20);
  // The result is dropped, so costs that arise only on the first draw stay out of the samples.
  chat_view_us();
  std::vector<double> short_log, full_log, frames;
  for (int b = 0; b < kBlocks; ++b) {
    log_clear(&chat_log);
    add_chat(20);
    for (int i = 0; i < kBlockFrames; ++i) short_log.push_back(chat_view_us());
    // Added on top of the 20 lines. The whole-frame samples below are taken with this long log as
    // well.
    add_chat(500);
    for (int i = 0; i < kBlockFrames; ++i) full_log.push_back(chat_view_us());
    for (int i = 0; i < kBlockFrames; ++i) frames.push_back(frame_us());
  }
  std::printf("lobby screen, 8 players, 500 chat lines (log keeps %d), software renderer, Xvfb\n",
              chat_log.capacity);
  std::printf("median of %d frames, draw + present, thread CPU time\n", kBlocks * kBlockFrames);
  std::printf("  whole lobby frame:        %8.1f us\n", median(frames));
  std::printf("  chat view, 20 lines:      %8.1f us\n", median(short_log));
  std::printf("  chat view, full log:      %8.1f us\n", median(full_log));
  std::printf("  ratio full/20 lines: %.3f (goal <= 1.3)\n", median(full_log) / median(short_log));
  // Fonts must be closed before TTF_Quit, and the renderer goes before the window it draws to.
  TTF_CloseFont(g_app.font_large);
  TTF_CloseFont(g_app.font_ui);
  TTF_CloseFont(g_app.font_small);
  SDL_DestroyRenderer(g_app.renderer);
  SDL_DestroyWindow(g_app.window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
