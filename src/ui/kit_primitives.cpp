/*
 * Draws the kit's basic shapes and text straight onto the SDL renderer and, while recording is on,
 * notes most of them in the layout record. Colour is renderer state, so shapes set it right before
 * drawing. Text is cut on UTF-8 boundaries, goes through a cache of rendered textures and is
 * recorded by its ink, not its full width. Clip boxes form a stack whose top is both SDL's clip
 * and the clip stored with each recorded item.
 */
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <string>

#include "platform/text_copy.h"
#include "ui/kit.h"
#include "ui/layout_record.h"
#include "ui/native_window.h"
#include "ui/text_cache.h"

namespace {
void set_colour(Rgb c, int alpha = 255) {
  SDL_SetRenderDrawColor(g_app.renderer, c.r, c.g, c.b, static_cast<Uint8>(alpha));
}

// Bytes after the first of a UTF-8 character have the form 10xxxxxx, so 0x80 to 0xBF match.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// When the 511-byte cut fell inside a UTF-8 character, its leading bytes go too, so no
// broken glyph is drawn at the end.
void cut_partial_character(char* shown, const char* full) {
  size_t n = std::strlen(shown);
  // full[n] is the first byte left out. If it is no continuation byte, the cut fell between
  // characters, or nothing was cut and it is the terminator.
  if (n == 0 || !is_continuation(static_cast<unsigned char>(full[n]))) return;
  while (n > 0 && is_continuation(static_cast<unsigned char>(shown[n - 1]))) --n;
  // The first byte goes too: for a three-byte character cut after two bytes, the loop drops one
  // and this the other.
  if (n > 0) --n;
  shown[n] = '\0';
}

// The clip limits in force, innermost last; each is already cut to the one before.
struct ClipStack {
  SDL_Rect rects[8];
  int depth = 0;
};
ClipStack g_clips;

// Boxes that do not overlap give a size of 0 instead of a negative one: x spans 0 to 10 and 20 to
// 30 give x1 = 20 and x2 = 10, so w = 0.
SDL_Rect intersect(SDL_Rect a, SDL_Rect b) {
  int x1 = a.x > b.x ? a.x : b.x;
  int y1 = a.y > b.y ? a.y : b.y;
  int x2 = a.x + a.w < b.x + b.w ? a.x + a.w : b.x + b.w;
  int y2 = a.y + a.h < b.y + b.h ? a.y + a.h : b.y + b.h;
  return SDL_Rect{x1, y1, x2 > x1 ? x2 - x1 : 0, y2 > y1 ? y2 - y1 : 0};
}

Rgb rgb(int r, int g, int b) {
  return Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

void fill(int x, int y, int w, int h, Rgb colour) {
  SDL_Rect rect = {x, y, w, h};
  set_colour(colour);
  SDL_RenderFillRect(g_app.renderer, &rect);
}
}  // namespace

void ui_fill_rect(int x, int y, int w, int h, Rgb colour) {
  fill(x, y, w, h, colour);
  if (layout_recording()) layout_record_add(LAYOUT_FILL, Box{x, y, w, h});
}

void ui_cover(int x, int y, int w, int h, Rgb colour) {
  fill(x, y, w, h, colour);
  if (layout_recording()) layout_record_add(LAYOUT_COVER, Box{x, y, w, h});
}

void ui_darken(int alpha) {
  // Without blending the alpha would have no effect and the picture would turn plain black. The
  // mode is put back afterwards because the ordinary fills overwrite what lies under them.
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(g_app.renderer, 0, 0, 0, static_cast<Uint8>(alpha));
  SDL_RenderFillRect(g_app.renderer, nullptr);
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_NONE);
  if (layout_recording()) layout_record_add(LAYOUT_COVER, Box{0, 0, 900, 620});
}

void ui_draw_rect(int x, int y, int w, int h, Rgb colour) {
  SDL_Rect rect = {x, y, w, h};
  set_colour(colour);
  SDL_RenderDrawRect(g_app.renderer, &rect);
  if (!layout_recording() || w <= 0 || h <= 0) return;
  // Four one-pixel edges are recorded, not the whole area, so the inside of the outline does not
  // count as border.
  for (const Box& edge : {Box{x, y, w, 1}, Box{x, y + h - 1, w, 1}, Box{x, y, 1, h},
                          Box{x + w - 1, y, 1, h}}) {
    layout_record_add(LAYOUT_BORDER, edge);
  }
}

void ui_fill_rect(int x, int y, int w, int h, int r, int g, int b) {
  ui_fill_rect(x, y, w, h, rgb(r, g, b));
}

void ui_draw_rect(int x, int y, int w, int h, int r, int g, int b) {
  ui_draw_rect(x, y, w, h, rgb(r, g, b));
}

void ui_caret(int x, int y1, int y2, Rgb colour) {
  set_colour(colour);
  SDL_RenderDrawLine(g_app.renderer, x, y1, x, y2);
}

void ui_line(int x1, int y1, int x2, int y2, Rgb colour) {
  set_colour(colour);
  SDL_RenderDrawLine(g_app.renderer, x1, y1, x2, y2);
  if (!layout_recording()) return;
  // Straight lines are borders; a slanted one (a mark inside a box) is recorded by its
  // bounding box.
  int left = x1 < x2 ? x1 : x2, top = y1 < y2 ? y1 : y2;
  // The 1 is added because both end points are drawn: x from 10 to 20 covers 11 pixels.
  layout_record_add(LAYOUT_BORDER, Box{left, top, (x1 < x2 ? x2 - x1 : x1 - x2) + 1,
                                       (y1 < y2 ? y2 - y1 : y1 - y2) + 1});
}

int ui_text(TTF_Font* font, int x, int y, Rgb colour, const char* text) {
  if (!font || !text || !*text || !g_app.renderer) return 0;
  char shown[512];
  text_copy(shown, sizeof shown, text);
  cut_partial_character(shown, text);
  CachedText rendered = text_cache_get(g_app.renderer, font, colour, shown);
  if (!rendered.rendered) return 0;
  // A rendered text may come without a texture. Nothing is drawn or recorded then, but its width
  // is still returned so that callers can place what follows.
  if (rendered.texture) {
    SDL_Rect dst = {x + rendered.ink_x, y + rendered.ink_y, rendered.ink_w, rendered.ink_h};
    SDL_RenderCopy(g_app.renderer, rendered.texture, nullptr, &dst);
    if (layout_recording()) layout_record_add(LAYOUT_TEXT, Box{dst.x, dst.y, dst.w, dst.h}, shown);
  }
  text_cache_release(rendered);
  return rendered.w;
}

int ui_text_width(TTF_Font* font, const char* text) {
  if (!font || !text) return 0;
  int w = 0;
  int h = 0;
  if (TTF_SizeUTF8(font, text, &w, &h) != 0) return 0;
  return w;
}

int ui_cut_to_width(TTF_Font* font, char* text, size_t size, int limit) {
  // A buffer under 4 bytes cannot hold "..." and its terminator, so it is left as it is.
  if (size < 4 || ui_text_width(font, text) <= limit) return 0;
  std::string kept(text);
  while (!kept.empty()) {
    // The last character goes whole: its continuation bytes, then its first byte.
    while (!kept.empty() && is_continuation(static_cast<unsigned char>(kept.back()))) kept.pop_back();
    if (!kept.empty()) kept.pop_back();
    // The 4 stands for three dots and the terminator. If even "..." alone is too wide, kept ends
    // up empty and the dots are written anyway.
    if (kept.size() + 4 <= size && ui_text_width(font, (kept + "...").c_str()) <= limit) break;
  }
  text_copy(text, size, (kept + "...").c_str());
  return 1;
}

int ui_cut_at_word(TTF_Font* font, char* text, size_t size, int limit) {
  if (size < 4 || ui_text_width(font, text) <= limit) return 0;
  std::string kept(text);
  // Tries the spaces from the last one back: "one two three" becomes "one two...", then "one...".
  // The test for space > 0 also keeps space - 1 from wrapping round.
  for (size_t space = kept.rfind(' '); space != std::string::npos && space > 0;
       space = kept.rfind(' ', space - 1)) {
    std::string head = kept.substr(0, space);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    if (head.empty()) break;
    if (head.size() + 4 <= size && ui_text_width(font, (head + "...").c_str()) <= limit) {
      text_copy(text, size, (head + "...").c_str());
      return 1;
    }
  }
  // No whole word fits, so the text, still unchanged here, is cut by characters.
  return ui_cut_to_width(font, text, size, limit);
}

int ui_font_height(TTF_Font* font) { return font ? TTF_FontHeight(font) : 0; }

void ui_clear_background() {
  set_colour(theme_current().background);
  SDL_RenderClear(g_app.renderer);
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_BLEND);
  for (int y = 0; y < 70; ++y) {
    // Alpha falls from 140 at the top to 2 at y = 69, so the glow fades out before it could turn
    // negative.
    set_colour(kTopGlow, 140 - 2 * y);
    SDL_RenderDrawLine(g_app.renderer, 0, y, 900, y);
  }
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_NONE);
}

void ui_panel(int x, int y, int w, int h) {
  ui_fill_rect(x, y, w, h, theme_current().background);
  ui_draw_rect(x, y, w, h, theme_current().dim);
}

void ui_banner() {
  static const char kRule[] = "+--------------------------------------------------------+";
  static const char kTitle[] = "// TALVEX LAUNCHER";
  static const char kVersion[] = "[ xDuke net protocol | ipv4+ipv6 dual-stack | build v2.0 ]";
  const Theme& t = theme_current();
  int rule_x = (900 - ui_text_width(g_app.font_ui, kRule)) / 2;
  ui_text(g_app.font_ui, rule_x, 20, colour_banner_rule(), kRule);
  ui_text(g_app.font_large, (900 - ui_text_width(g_app.font_large, kTitle)) / 2, 32, t.text, kTitle);
  ui_text(g_app.font_small, (900 - ui_text_width(g_app.font_small, kVersion)) / 2, 70, t.accent,
          kVersion);
  ui_text(g_app.font_ui, rule_x, 84, colour_banner_rule(), kRule);
}

void ui_clip_push(const Box& box) {
  SDL_Rect rect = {box.x, box.y, box.w, box.h};
  if (g_clips.depth > 0) rect = intersect(rect, g_clips.rects[g_clips.depth - 1]);
  if (g_clips.depth < 8) g_clips.rects[g_clips.depth] = rect;
  ++g_clips.depth;
  SDL_RenderSetClipRect(g_app.renderer, &rect);
}

Box ui_clip_current() {
  int top = g_clips.depth < 8 ? g_clips.depth : 8;
  if (top == 0) return Box{0, 0, 900, 620};
  const SDL_Rect& r = g_clips.rects[top - 1];
  return Box{r.x, r.y, r.w, r.h};
}

void ui_clip_pop() {
  if (g_clips.depth > 0) --g_clips.depth;
  int top = g_clips.depth < 8 ? g_clips.depth : 8;
  // Once the last box is popped, a null rectangle turns SDL's clipping off.
  SDL_RenderSetClipRect(g_app.renderer, top > 0 ? &g_clips.rects[top - 1] : nullptr);
}

bool ui_hovered(int x, int y, int w, int h) {
  // The right and bottom edges lie outside, so touching boxes never both claim the pointer: x = 10
  // and w = 5 cover pixels 10 to 14.
  return x <= g_app.mouse_x && g_app.mouse_x < x + w && y <= g_app.mouse_y && g_app.mouse_y < y + h;
}

void* native_window_handle() { return native_handle_of(g_app.window); }
