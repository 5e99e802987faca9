/*
 * Takes the program down in dependency order: network goodbyes first, then the settings, then
 * sounds, effects, cached text and fonts, and near the end the renderer, the window and SDL
 * itself.
 */
#include <SDL.h>
#include <SDL_ttf.h>

#include "app/app_state.h"
#include "console/console.h"
#include "app/settings.h"
#include "window/app_window.h"
#include "window/sound.h"
#include "irc/irc_ops.h"
#include "lan/lan_service.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/file_dialog.h"
#include "platform/sleep.h"
#include "ui/effects.h"
#include "ui/text_cache.h"

namespace {
void close_fonts() {
  // Holds the addresses of the g_app fields, so each one can be nulled after its font is closed.
  TTF_Font** fonts[] = {&g_app.font_large, &g_app.font_ui, &g_app.font_small};
  for (TTF_Font** font : fonts) {
    if (*font) TTF_CloseFont(*font);
    *font = nullptr;
  }
}
}  // namespace

void shutdown_run() {
  SDL_StopTextInput();
  file_dialog_close();
  if (g_lobby.hosting == 1 && irc_in_channel()) {
    room_withdraw();
    platform_sleep_ms(250);  // let the withdrawal leave before the IRC goodbye
  }
  irc_disconnect();
  lobby_shutdown();
  lan_answer_close();
  lan_ask_close();
  // The game keeps running; the launcher only forgets it.
  g_lobby.game_process = 0;
  config_save();
  sound_close_all();
  matrix_release();
  text_cache_clear();
  // Must come before TTF_Quit, as closing a font needs the library still running.
  close_fonts();
  SDL_DestroyRenderer(g_app.renderer);
  g_app.renderer = nullptr;
  SDL_DestroyWindow(g_app.window);
  g_app.window = nullptr;
  TTF_Quit();
  SDL_Quit();
  console_stop();
}
