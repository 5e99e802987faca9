/*
 * Holds the two colour themes and derives the quieter shades from the current theme's dim colour
 * at each call, so they follow a theme switch.
 */
#include "ui/theme.h"

#include "app/app_state.h"

const Theme theme_yellow_black = {"YELLOW/BLACK", {8, 8, 4},      {255, 210, 60}, {120, 90, 20},
                                  {255, 160, 40}, {120, 255, 100}, {255, 80, 60},  {0, 220, 220}};
const Theme theme_white_black = {"WHITE/BLACK",   {4, 6, 4},     {230, 230, 230}, {80, 80, 80},
                                 {255, 255, 255}, {0, 255, 100}, {255, 70, 70},   {0, 220, 220}};

const Theme* theme_other(const Theme* theme) {
  // Compares addresses, not contents, so null also leads to the white theme.
  return theme == &theme_white_black ? &theme_yellow_black : &theme_white_black;
}

const Theme& theme_current() { return g_app.theme ? *g_app.theme : theme_yellow_black; }

Rgb colour_offset(Rgb base, int dr, int dg, int db) {
  // The mask keeps the low eight bits, so a channel wraps instead of stopping at 255: 200 + 70 =
  // 270 is stored as 14.
  return Rgb{static_cast<uint8_t>((base.r + dr) & 255), static_cast<uint8_t>((base.g + dg) & 255),
             static_cast<uint8_t>((base.b + db) & 255)};
}

Rgb colour_hint() { return colour_offset(theme_current().dim, 30, 70, 30); }
Rgb colour_field_label() { return colour_offset(theme_current().dim, 30, 60, 30); }
Rgb colour_banner_rule() { return colour_offset(theme_current().dim, 20, 60, 20); }
Rgb colour_small_button_outline() { return colour_offset(theme_current().dim, 40, 80, 40); }
Rgb colour_dimmed_text() { return colour_offset(theme_current().dim, 20, 70, 20); }
