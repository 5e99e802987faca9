/*
 * Draws the menu and turns its clicks and typed letters into changes of the shared g_app and
 * g_lobby. Buttons are drawn and answered in one pass: each button call paints itself and reports
 * the click, and the choice is stored as the next screen, the hosting role or the end of the run.
 * Typed letters go through a six-letter window that opens the credits when it matches the code.
 */
#include "ui/screens/menu_screen.h"

#include <cstdio>
#include <cstring>

#include "app/status_line.h"
#include "irc/irc_ops.h"
#include "lobby/player_table.h"
#include "ui/effects.h"
#include "ui/kit.h"

namespace {
// Layout of the menu.
const Box kIrcButton = {250, 162, 400, 48};
const Box kHostButton = {250, 226, 400, 48};
const Box kJoinButton = {250, 290, 400, 48};
const Box kExitButton = {250, 354, 400, 48};
const Box kThemeButton = {330, 414, 240, 28};
const int kHeadingY = 130;
// One height per line of kTips; the drawing loop runs to a fixed 3, so both arrays and that bound
// change together. kLogoY, kLogo and the bound 5 are tied the same way.
const int kTipY[] = {460, 476, 492};
const int kLogoY[] = {520, 534, 548, 562, 576};
const Rgb kLogoColour = {0, 60, 18};

// Upper case because credits_code_key stores letters that way; exactly its six letters are
// compared, without the terminator.
const char kCreditsCode[] = "VORPAX";

const char* const kTips[] = {
    "tip: IRC channel #TalvexLauncher lets you find players online.",
    "     pass map / skill / respawn etc. via EXTRA -net ARGS.",
    "     game launches automatically when every player hits [play].",
};

const char* const kLogo[] = {
    "    _/_/_/    _/    _/  _/    _/  _/_/_/_/  ",
    "   _/    _/  _/    _/  _/  _/    _/         ",
    "  _/    _/  _/    _/  _/_/      _/_/_/      ",
    " _/    _/  _/    _/  _/  _/    _/           ",
    "_/_/_/      _/_/    _/    _/  _/_/_/_/      ",
};

bool button(const Box& b, const char* label) { return ui_button(b.x, b.y, b.w, b.h, label, 1); }

void draw_buttons() {
  if (button(kIrcButton, "[ 0 ]  IRC   #TalvexLauncher")) g_app.screen = menu_irc_destination();
  if (button(kHostButton, "[ 1 ]  HOST   GAME")) {
    // The role is set along with the screen, since the lobby code reads it from g_lobby; JOIN
    // clears it the same way.
    g_lobby.hosting = 1;
    g_app.screen = HOST_CFG;
  }
  if (button(kJoinButton, "[ 2 ]  JOIN   GAME")) {
    g_lobby.hosting = 0;
    g_app.screen = JOIN_CFG;
  }
  if (button(kExitButton, "[ 3 ]  EXIT")) g_app.running = 0;
  char theme_label[64];
  std::snprintf(theme_label, sizeof theme_label, "[ THEME: %s ]", theme_current().name);
  if (ui_small_button(kThemeButton.x, kThemeButton.y, kThemeButton.w, kThemeButton.h, theme_label,
                      1)) {
    menu_toggle_theme();
  }
}

void draw_tips_and_logo() {
  int widest = 0;
  for (const char* tip : kTips) {
    int w = ui_text_width(g_app.font_small, tip);
    if (w > widest) widest = w;
  }
  // The widest line is centred in the 900 pixel window and the others share its left edge, so the
  // indented tips stay aligned under the first.
  int tip_x = (900 - widest) / 2;
  for (int i = 0; i < 3; ++i) ui_text(g_app.font_small, tip_x, kTipY[i], colour_hint(), kTips[i]);
  // One x for all rows, taken from the first, because the leading blanks in each row make the
  // slant.
  int logo_x = (900 - ui_text_width(g_app.font_small, kLogo[0])) / 2;
  for (int i = 0; i < 5; ++i) ui_text(g_app.font_small, logo_x, kLogoY[i], kLogoColour, kLogo[i]);
}
}  // namespace

Screen menu_irc_destination() { return irc_in_channel() ? IRC_LOBBY : IRC_CFG; }

void menu_toggle_theme() {
  g_app.theme = theme_other(&theme_current());
  status_set("THEME: %s", theme_current().name);
}

void credits_code_key(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z') return;
  // The oldest letter falls out and the new one goes in last, so a wrong start does no harm: after
  // Q, V, O, R, P, A the window holds QVORPA, and X turns it into VORPAX.
  std::memmove(g_app.code_keys, g_app.code_keys + 1, 5);
  g_app.code_keys[5] = static_cast<char>(letter - 'a' + 'A');
  if (std::memcmp(g_app.code_keys, kCreditsCode, 6) == 0) {
    g_app.credits_shown = 1;
    std::memset(g_app.code_keys, 0, 6);
  }
}

bool menu_screen_key(int key, bool control) {
  if (key < 'a' || key > 'z') return false;
  // A letter with Control still counts for the code, but false is returned so that the Control
  // command can run as well.
  credits_code_key(static_cast<char>(key));
  return !control;
}

void draw_menu_screen() {
  // While the credits are up a click only closes them; no button underneath acts.
  if (g_app.credits_shown) {
    if (g_app.clicked) g_app.credits_shown = 0;
    g_app.clicked = 0;
  }
  ui_banner();
  const char* heading = "> SELECT OPERATION:";
  ui_text(g_app.font_ui, (900 - ui_text_width(g_app.font_ui, heading)) / 2, kHeadingY,
          theme_current().text, heading);
  draw_buttons();
  draw_tips_and_logo();
  // Drawn last so that the credits lie over the menu.
  if (g_app.credits_shown) credits_draw();
}
