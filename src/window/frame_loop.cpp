#include <SDL.h>

#include "app/app_state.h"
#include "args/exe_choice.h"
#include "console/console.h"
#include "window/app_window.h"
#include "window/frame_change.h"
#include "irc/irc_ops.h"
#include "lan/lan_service.h"
#include "launch/launch_ops.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/sleep.h"
#include "ui/effects.h"
#include "ui/file_dialog_step.h"
#include "ui/kit.h"
#include "ui/screens/host_settings_screen.h"
#include "ui/screens/irc_lobby_screen.h"
#include "ui/screens/irc_settings_screen.h"
#include "ui/screens/join_settings_screen.h"
#include "ui/screens/lobby_screen.h"
#include "ui/screens/menu_screen.h"
#include "ui/status_bar.h"
#include "ui/text_entry.h"

namespace {
const uint32_t kNormalFrameMs = 16;
const uint32_t kSlowFrameMs = 120;  // the game runs and has the focus
const uint32_t kMinimisedFrameMs = 150;
// The longest an idle window waits for input or a socket before it looks at its timers.
const uint32_t kQuietFrameMs = 250;

void draw_current_screen() {
  switch (g_app.screen) {
    case MENU: draw_menu_screen(); break;
    case HOST_CFG: draw_host_settings_screen(); break;
    case JOIN_CFG: draw_join_settings_screen(); break;
    case LOBBY: draw_lobby_screen(); break;
    case IRC_CFG: draw_irc_settings_screen(); break;
    case IRC_LOBBY: draw_irc_lobby_screen(); break;
  }
}

void draw_scan_lines() {
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(g_app.renderer, 0, 0, 0, 40);
  for (int y = 0; y <= 618; y += 3) SDL_RenderDrawLine(g_app.renderer, 0, y, 899, y);
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_NONE);
}

void run_periodic_jobs() {
  lobby_poll();
  irc_poll();
  lan_poll(g_app.screen == JOIN_CFG || g_app.screen == IRC_LOBBY);
  executable_schema_follow();
  args_sync_tick();
  if (g_lobby.hosting) ping_round();
  if (g_app.console_attached) console_poll();
  console_auto_ready();
  watch_game_exit();
}

// Drawing and presenting is what an idle window pays for: frame_change_due skips both
// unless something visible changed since the last frame, seen through these.
FrameChangeInputs frame_inputs(int events, bool slow) {
  FrameChangeInputs in{};
  in.had_events = events;
  in.animating = g_app.credits_shown || (g_app.matrix_fx && !slow);
  in.caret_shown = g_focus.field != nullptr;
  in.now_ms = clock_ms();
  in.wall_second = wall_clock_second(&in.wall_millis);
  in.visible = frame_visible_fingerprint();
  return in;
}

// After the frame: the usual pace while anything moves; otherwise, where the system can
// wait on input, console and sockets together, until news comes or a timer may be due.
void frame_wait(const FrameChangeInputs& in, bool slow) {
  if (slow) {
    platform_sleep_ms(kSlowFrameMs);
    return;
  }
  platform_wait_for_news(kNormalFrameMs, frame_change_quiet_ms(in, kQuietFrameMs));
}

void frame_once() {
  g_app.clicked = 0;
  g_app.right_clicked = 0;
  int events = events_drain();
  dialog_frame_step();
  run_periodic_jobs();
  navigation_apply();
  Uint32 flags = SDL_GetWindowFlags(g_app.window);
  if (flags & SDL_WINDOW_MINIMIZED) {
    platform_sleep_ms(kMinimisedFrameMs);
    return;
  }
  bool slow = g_lobby.game_running && !(flags & SDL_WINDOW_INPUT_FOCUS);
  FrameChangeInputs in = frame_inputs(events, slow);
  if (frame_change_due(in)) {
    ui_clear_background();
    draw_current_screen();
    dialog_open_notice_draw();
    navigation_apply();
    draw_scan_lines();
    if (!slow) matrix_draw();
    status_bar_draw();
    SDL_RenderPresent(g_app.renderer);
  }
  frame_wait(in, slow);
}
}  // namespace

void frame_draw_screen() {
  ui_clear_background();
  draw_current_screen();
  status_bar_draw();
}

void frame_loop_run() {
  while (g_app.running) frame_once();
}

void frame_loop_step() { frame_once(); }
