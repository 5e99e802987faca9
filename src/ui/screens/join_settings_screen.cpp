/*
 * Draws the join form over the buffers of g_settings and handles its buttons in the same pass. The
 * selected address family lives in g_settings.join_family, which the two USE buttons set and the
 * address labels show. A refused password is marked from outside through join_form_mark_password;
 * password_field then draws it in the error colour until the text differs from the refused copy or
 * CONNECT is pressed. Pasted text goes through join_paste_text, whether it comes from the
 * clipboard button here or from another caller.
 */
#include "ui/screens/join_settings_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/endpoint_text.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "net/address_text.h"
#include "platform/text_copy.h"
#include "ui/exe_field.h"
#include "ui/join_paste.h"
#include "ui/kit.h"
#include "ui/lan_games_list.h"
#include "ui/text_entry.h"
#include "ui/screens/settings_forms.h"

namespace {
// Layout of the form, window pixels.
constexpr struct {
  Box name = {60, 180, 400, 30};
  // The labels are placed by their lower edge, 2 pixels above their fields at 232 and 284, so the
  // font's height does not push them into the field.
  int v4_label_bottom = 230;
  int v6_label_bottom = 282;
  Box ipv4 = {60, 232, 460, 30};
  Box use_v4 = {530, 232, 95, 30};
  Box ipv6 = {60, 284, 620, 30};
  Box use_v6 = {690, 284, 95, 30};
  Box lobby_port = {60, 336, 195, 30};
  Box game_port = {265, 336, 195, 30};
  Box paste = {470, 336, 110, 30};
  Box exe = {60, 388, 680, 30};
  Box exe_browse = {750, 388, 90, 30};
  Box maps = {60, 440, 680, 30};
  Box maps_browse = {750, 440, 90, 30};
  Box password = {60, 492, 400, 30};
  int tip_x = 480, tip_y1 = 496, tip_y2 = 510;
  Box connect = {60, 552, 260, 36};
  Box back = {340, 552, 180, 36};
  Box lan_games = {480, 128, 360, 90};  // beside the name, above the address buttons
} kLayout;

// Draws the caption of one address field; the one whose family equals join_family gets the accent
// colour and the "selected" suffix, so at most one of the two carries it.
void family_label(int bottom, int family, const char* name) {
  bool selected = g_settings.join_family == family;
  char text[64];
  snprintf(text, sizeof text, "%s%s", name, selected ? "  <- selected" : "");
  Rgb colour = selected ? theme_current().accent : colour_field_label();
  ui_text(g_app.font_small, 60, bottom - ui_font_height(g_app.font_small), colour, text);
}

void paste_from_clipboard() {
  std::string text = clipboard_read();
  if (text.empty()) {
    status_set("%s", "CLIPBOARD IS EMPTY");
    return;
  }
  // The string stays alive until the call returns, which keeps the pointer from c_str valid for as
  // long as join_paste_text runs.
  join_paste_text(text.c_str());
}

void field(const Box& b, const char* caption, char* buffer, int capacity, int masked = 0) {
  ui_text_field(b.x, b.y, b.w, b.h, caption, buffer, capacity, masked);
}

int small_button(const Box& b, const char* label) {
  return ui_small_button(b.x, b.y, b.w, b.h, label, 1);
}

// The password the host refused, while the field still holds it: the field is marked
// until the player changes it or connects again.
char g_refused_password[sizeof g_settings.join_password];
bool g_password_marked = false;

void password_field() {
  const Box& b = kLayout.password;
  // Checked on each draw rather than on a key press, so any way of changing the text removes the
  // mark. Once removed it stays off, even if the player types the refused password again.
  if (g_password_marked && std::strcmp(g_refused_password, g_settings.join_password) != 0) {
    g_password_marked = false;
  }
  if (!g_password_marked) {
    field(b, "PASSWORD  (leave empty if host has none)", g_settings.join_password,
          sizeof g_settings.join_password, 1);
    return;
  }
  const Theme& t = theme_current();
  // The caption is drawn by hand to get the error colour, which is why the field below is given
  // none.
  ui_text(g_app.font_small, b.x, b.y - ui_font_height(g_app.font_small) - 2, t.error,
          "PASSWORD  (refused by the host \xE2\x80\x94 type it again)");
  field(b, nullptr, g_settings.join_password, sizeof g_settings.join_password, 1);
  // Drawn after the field so that the error border lies on top of it.
  ui_draw_rect(b.x, b.y, b.w, b.h, t.error);
}
}  // namespace

void join_form_mark_password() {
  // The copy has to be taken at the moment of marking: with an older one, the next password_field
  // would find a difference and drop the mark at once. The focus then moves to the same buffer, so
  // the player can retype without clicking.
  text_copy(g_refused_password, sizeof g_refused_password, g_settings.join_password);
  g_password_marked = true;
  g_focus = TextFocus{g_settings.join_password, static_cast<int>(sizeof g_settings.join_password),
                      static_cast<int>(std::strlen(g_settings.join_password)), 1};
}

bool join_form_password_marked() { return g_password_marked; }

void join_paste_text(const char* pasted) { join_paste_endpoint(pasted, true); }

void draw_join_settings_screen() {
  const auto& L = kLayout;
  const Theme& t = theme_current();
  ui_banner();
  ui_text(g_app.font_ui, 60, 130, t.text, "> JOIN GAME CONFIGURATION");
  field(L.name, "PLAYER NAME", g_settings.player_name, sizeof g_settings.player_name);
  family_label(L.v4_label_bottom, 4, "IPv4 ADDRESS");
  family_label(L.v6_label_bottom, 6, "IPv6 ADDRESS");
  field(L.ipv4, nullptr, g_settings.join_ipv4, sizeof g_settings.join_ipv4);
  // The family labels and this button's text are drawn from the old value before a press is
  // handled, so a new choice shows from the next draw on.
  if (small_button(L.use_v4, g_settings.join_family == 4 ? "[ v4 ON ]" : "[ USE v4 ]")) {
    g_settings.join_family = 4;
  }
  field(L.ipv6, nullptr, g_settings.join_ipv6, sizeof g_settings.join_ipv6);
  if (small_button(L.use_v6, g_settings.join_family == 6 ? "[ v6 ON ]" : "[ USE v6 ]")) {
    g_settings.join_family = 6;
  }
  field(L.lobby_port, "HOST LOBBY PORT", g_settings.join_lobby_port,
        sizeof g_settings.join_lobby_port);
  field(L.game_port, "MY XDUKE UDP PORT", g_settings.game_port, sizeof g_settings.game_port);
  if (small_button(L.paste, "[ PASTE ]")) paste_from_clipboard();
  draw_exe_field(L.exe.x, L.exe.y, L.exe.w, L.exe.h);
  if (small_button(L.exe_browse, "[ BROWSE ]")) browse_executable();
  field(L.maps, "MAPS DIRECTORY  (optional \xE2\x80\x94 leave empty for auto)", g_settings.maps_dir,
        sizeof g_settings.maps_dir);
  if (small_button(L.maps_browse, "[ BROWSE ]")) browse_maps_folder();
  password_field();
  Rgb tip = colour_dimmed_text();
  ui_text(g_app.font_small, L.tip_x, L.tip_y1, tip, "TIP: [ PASTE ] reads IP+port from clipboard.");
  ui_text(g_app.font_small, L.tip_x, L.tip_y2, tip, "     IPv6 goes in WITHOUT [ ] brackets.");
  if (ui_button(L.connect.x, L.connect.y, L.connect.w, L.connect.h, "[ CONNECT ]", 1)) {
    // Cleared before the attempt starts, so that a refusal of this attempt can set the mark again
    // without being wiped here.
    g_password_marked = false;
    client_connect();
  }
  // The argument tells the two forms apart: 0 from here, 1 from the host form.
  if (ui_button(L.back.x, L.back.y, L.back.w, L.back.h, "< BACK", 1)) settings_form_back(0);
  draw_lan_games(L.lan_games);
}
