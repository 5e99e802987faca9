/*
 * Draws the host's form and acts on its clicks in one pass: each control is drawn and polled at
 * the same place in the code, at a position taken from kLayout. The text fields are given the
 * buffers of g_settings themselves, so there is no separate copy to apply before hosting starts.
 * Two tick boxes decide within the same call whether the password and public address fields appear
 * or a dim box with a hint takes their place. The last two buttons leave the form through
 * host_start or settings_form_back.
 */
#include "ui/screens/host_settings_screen.h"

#include <cstdio>

#include "app/settings.h"
#include "lobby/lobby_ops.h"
#include "ui/exe_field.h"
#include "ui/kit.h"
#include "ui/screens/settings_forms.h"

namespace {
// Layout of the form, window pixels.
constexpr struct {
  Box name = {60, 180, 400, 34};
  // The two port fields share the width of the name field: 60 + 195 = 255, a gap of 10, then 265 +
  // 195 = 460, which is also 60 + 400.
  Box lobby_port = {60, 240, 195, 34};
  Box game_port = {265, 240, 195, 34};
  Box exe = {60, 320, 680, 30};
  Box exe_browse = {750, 320, 90, 30};
  Box maps = {60, 372, 680, 30};
  Box maps_browse = {750, 372, 90, 30};
  int password_check_y = 410;
  Box password = {60, 440, 400, 28};
  int override_check_y = 474;  // its label clear of the address captions under it
  int override_label_bottom = 508;
  Box public_v4 = {60, 510, 280, 28};
  Box public_v6 = {360, 510, 480, 28};
  // Spans both address fields, from 60 to 840 (360 + 480), because it stands in for the pair at
  // the same height.
  Box override_off = {60, 510, 780, 28};
  Box start = {60, 555, 260, 36};
  Box back = {340, 555, 180, 36};
} kLayout;

// Where a field would be while its box is not ticked.
void inactive_box(const Box& b, const char* text) {
  ui_fill_rect(b.x, b.y, b.w, b.h, Rgb{0, 6, 0});
  ui_draw_rect(b.x, b.y, b.w, b.h, theme_current().dim);
  int ty = b.y + (b.h - ui_font_height(g_app.font_small)) / 2;
  ui_text(g_app.font_small, b.x + 8, ty, theme_current().dim, text);
}

void field(const Box& b, const char* caption, char* buffer, int capacity, int masked = 0) {
  ui_text_field(b.x, b.y, b.w, b.h, caption, buffer, capacity, masked);
}

// The text is placed by its lower edge, so a taller font grows upwards and not into the field: a
// bottom of 508 stays 2 pixels above the address fields at 510.
void label_above(int x, int bottom, const char* text) {
  ui_text(g_app.font_small, x, bottom - ui_font_height(g_app.font_small), colour_dimmed_text(),
          text);
}

void public_address_fields() {
  const auto& L = kLayout;
  // Unticking only hides the two fields. Their buffers are left as they are, so addresses typed
  // earlier show again once the box is ticked.
  if (!g_settings.override_ip_on) {
    inactive_box(L.override_off, "(tick the box if you're inside VirtualBox NAT or behind a router)");
    return;
  }
  label_above(L.public_v4.x, L.override_label_bottom, "PUBLIC IPv4  (ipv4.icanhazip.com)");
  field(L.public_v4, nullptr, g_settings.override_ipv4, sizeof g_settings.override_ipv4);
  label_above(L.public_v6.x, L.override_label_bottom, "PUBLIC IPv6  (optional)");
  field(L.public_v6, nullptr, g_settings.override_ipv6, sizeof g_settings.override_ipv6);
}
}  // namespace

void draw_host_settings_screen() {
  const auto& L = kLayout;
  ui_banner();
  ui_text(g_app.font_ui, 60, 130, theme_current().text, "> HOST GAME CONFIGURATION");
  field(L.name, "PLAYER NAME", g_settings.player_name, sizeof g_settings.player_name);
  field(L.lobby_port, "LOBBY TCP PORT", g_settings.host_lobby_port,
        sizeof g_settings.host_lobby_port);
  field(L.game_port, "XDUKE UDP GAME PORT", g_settings.game_port, sizeof g_settings.game_port);
  draw_exe_field(L.exe.x, L.exe.y, L.exe.w, L.exe.h);
  if (ui_small_button(L.exe_browse.x, L.exe_browse.y, L.exe_browse.w, L.exe_browse.h,
                      "[ BROWSE ]", 1)) {
    browse_executable();
  }
  field(L.maps, "MAPS DIRECTORY  (optional \xE2\x80\x94 leave empty for auto)", g_settings.maps_dir,
        sizeof g_settings.maps_dir);
  if (ui_small_button(L.maps_browse.x, L.maps_browse.y, L.maps_browse.w, L.maps_browse.h,
                      "[ BROWSE ]", 1)) {
    browse_maps_folder();
  }
  // The box gets the flag's address and runs before the flag is read, so the branch below follows
  // a change made in this very call.
  ui_checkbox(L.password_check_y, &g_settings.room_password_on, "PASSWORD PROTECT ROOM");
  if (g_settings.room_password_on) {
    field(L.password, nullptr, g_settings.room_password, sizeof g_settings.room_password, 1);
  } else {
    inactive_box(L.password, "(check the box to activate)");
  }
  ui_checkbox(L.override_check_y, &g_settings.override_ip_on,
              "OVERRIDE AUTO-DETECTED IP (use if behind NAT/VirtualBox)");
  public_address_fields();
  if (ui_button(L.start.x, L.start.y, L.start.w, L.start.h, "[ START HOSTING ]", 1)) host_start();
  if (ui_button(L.back.x, L.back.y, L.back.w, L.back.h, "< BACK", 1)) settings_form_back(1);
}
