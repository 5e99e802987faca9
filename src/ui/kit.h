#pragma once
// The immediate-mode drawing kit: every call draws at once on AppState's renderer and,
// for widgets, tests the pointer and this frame's click in the same call.
#include <cstddef>

#include "app/app_state.h"
#include "ui/theme.h"

// A rectangle in window pixels (the 900 x 620 picture).
struct Box {
  int x, y, w, h;
};

// Fixed colours that no theme changes.
constexpr Rgb kDisabledFill = {12, 16, 12};
constexpr Rgb kDisabledOutline = {40, 60, 40};
constexpr Rgb kDisabledText = {70, 90, 70};
constexpr Rgb kFieldFill = {0, 8, 0};
constexpr Rgb kTopGlow = {0, 50, 0};
constexpr Rgb kStatusBarFill = {0, 16, 0};

// Opens the first font found at the given point size: "font.ttf" in the working
// directory, the fontconfig match for "monospace", DejaVu Sans Mono, Liberation Mono.
TTF_Font* font_open(int point_size);

void ui_fill_rect(int x, int y, int w, int h, int r, int g, int b);
void ui_draw_rect(int x, int y, int w, int h, int r, int g, int b);
void ui_fill_rect(int x, int y, int w, int h, Rgb colour);
void ui_draw_rect(int x, int y, int w, int h, Rgb colour);
void ui_line(int x1, int y1, int x2, int y2, Rgb colour);

// Draws text with its top-left corner at (x, y); returns the width drawn (0 when the
// font or text is missing or empty). At most the first 511 bytes are drawn.
int ui_text(TTF_Font* font, int x, int y, Rgb colour, const char* text);
int ui_text_width(TTF_Font* font, const char* text);
// Cuts text (a buffer of size bytes) at a character boundary until it and a trailing
// "..." are at most limit pixels wide; 1 when it had to cut.
int ui_cut_to_width(TTF_Font* font, char* text, size_t size, int limit);
// Like ui_cut_to_width, but the cut falls after a whole word where one fits ("..." then
// follows the word); a first word wider than limit is cut inside.
int ui_cut_at_word(TTF_Font* font, char* text, size_t size, int limit);
int ui_font_height(TTF_Font* font);

void ui_clear_background();
void ui_panel(int x, int y, int w, int h);
void ui_banner();

// Limits drawing to the box, within the limit already set; ui_clip_pop gives back the
// one before. Pushes and pops pair up within a frame (at most 8 deep).
void ui_clip_push(const Box& box);
void ui_clip_pop();
// The limit in force: the innermost pushed box, or the whole 900 x 620 picture.
Box ui_clip_current();

// A fill that hides what lies under it (a pop-up, an overlay's box); the layout record
// counts what was drawn before it there as covered.
void ui_cover(int x, int y, int w, int h, Rgb colour);
// Darkens the whole picture (black at the given alpha) under a modal form; what lies
// under it no longer counts as shown.
void ui_darken(int alpha);
// A caret: a line through a field's text that is not a border.
void ui_caret(int x, int y1, int y2, Rgb colour);

// The pointer is inside (x, y, w, h).
bool ui_hovered(int x, int y, int w, int h);

int ui_button(int x, int y, int w, int h, const char* label, int enabled);
int ui_small_button(int x, int y, int w, int h, const char* label, int enabled);
int ui_checkbox(int y, int* value, const char* label);
void ui_text_field(int x, int y, int w, int h, const char* caption, char* buffer, int capacity,
                   int masked);
// A dim hint inside the field box (x, y, w, h) saying what the field is for, shown while
// the buffer is empty and not focused.
void ui_field_hint(int x, int y, int w, int h, TTF_Font* font, const char* buffer, const char* hint);

// The window's native handle for dialog ownership, or null when there is none.
void* native_window_handle();
