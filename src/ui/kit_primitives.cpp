#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

#include "platform/text_copy.h"
#include "ui/kit.h"
#include "ui/native_window.h"
#include "ui/text_cache.h"

namespace {
void set_colour(Rgb c, int alpha = 255) {
  SDL_SetRenderDrawColor(g_app.renderer, c.r, c.g, c.b, static_cast<Uint8>(alpha));
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// When the 511-byte cut fell inside a UTF-8 character, its leading bytes go too, so no
// broken glyph is drawn at the end.
void cut_partial_character(char* shown, const char* full) {
  size_t n = std::strlen(shown);
  if (n == 0 || !is_continuation(static_cast<unsigned char>(full[n]))) return;
  while (n > 0 && is_continuation(static_cast<unsigned char>(shown[n - 1]))) --n;
  if (n > 0) --n;
  shown[n] = '\0';
}

Rgb rgb(int r, int g, int b) {
  return Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}
}  // namespace

void ui_fill_rect(int x, int y, int w, int h, Rgb colour) {
  SDL_Rect rect = {x, y, w, h};
  set_colour(colour);
  SDL_RenderFillRect(g_app.renderer, &rect);
}

void ui_draw_rect(int x, int y, int w, int h, Rgb colour) {
  SDL_Rect rect = {x, y, w, h};
  set_colour(colour);
  SDL_RenderDrawRect(g_app.renderer, &rect);
}

void ui_fill_rect(int x, int y, int w, int h, int r, int g, int b) {
  ui_fill_rect(x, y, w, h, rgb(r, g, b));
}

void ui_draw_rect(int x, int y, int w, int h, int r, int g, int b) {
  ui_draw_rect(x, y, w, h, rgb(r, g, b));
}

void ui_line(int x1, int y1, int x2, int y2, Rgb colour) {
  set_colour(colour);
  SDL_RenderDrawLine(g_app.renderer, x1, y1, x2, y2);
}

int ui_text(TTF_Font* font, int x, int y, Rgb colour, const char* text) {
  if (!font || !text || !*text || !g_app.renderer) return 0;
  char shown[512];
  text_copy(shown, sizeof shown, text);
  cut_partial_character(shown, text);
  CachedText rendered = text_cache_get(g_app.renderer, font, colour, shown);
  if (!rendered.rendered) return 0;
  if (rendered.texture) {
    SDL_Rect dst = {x + rendered.ink_x, y + rendered.ink_y, rendered.ink_w, rendered.ink_h};
    SDL_RenderCopy(g_app.renderer, rendered.texture, nullptr, &dst);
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

int ui_font_height(TTF_Font* font) { return font ? TTF_FontHeight(font) : 0; }

void ui_clear_background() {
  set_colour(theme_current().background);
  SDL_RenderClear(g_app.renderer);
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_BLEND);
  for (int y = 0; y < 70; ++y) {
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

bool ui_hovered(int x, int y, int w, int h) {
  return x <= g_app.mouse_x && g_app.mouse_x < x + w && y <= g_app.mouse_y && g_app.mouse_y < y + h;
}

void* native_window_handle() { return native_handle_of(g_app.window); }
