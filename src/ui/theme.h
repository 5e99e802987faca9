#pragma once
#include <cstdint>

struct Rgb {
  uint8_t r, g, b;
};

struct Theme {
  const char* name;
  Rgb background;
  Rgb text;
  Rgb dim;
  Rgb accent;
  Rgb ok;
  Rgb error;
  Rgb cyan;
};

extern const Theme theme_yellow_black;  // current at start
extern const Theme theme_white_black;

// The theme that the theme button switches to from the given one.
const Theme* theme_other(const Theme* theme);

// The theme in use (AppState.theme), falling back to the start theme when unset.
const Theme& theme_current();

// Colours derived from the current theme's dim colour; channels wrap modulo 256.
Rgb colour_offset(Rgb base, int dr, int dg, int db);
Rgb colour_hint();
Rgb colour_field_label();
Rgb colour_banner_rule();
Rgb colour_small_button_outline();
// dim + (20, 70, 20): hints, tips and quiet lines of the lobby screens.
Rgb colour_dimmed_text();
