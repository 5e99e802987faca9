/*
 * Sets up the global g_app that the drawing code works on and takes it down again around each
 * test. SetUp goes from SDL through window, renderer and fonts to the shared focus, status line
 * and text cache, so later steps can rely on earlier ones. A test then draws into g_app.renderer
 * and reads the result back with the static helpers, without presenting a frame. The Rgb operators
 * after the class let the test macros compare and print colours.
 */
#pragma once
// A real SDL window with the software renderer on the dummy video driver, the three
// fonts, and pixel read-back, for drawing tests that need no display.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "app/app_state.h"
#include "app/status_line.h"
#include "platform/clock.h"
#include "ui/kit.h"
#include "ui/text_cache.h"
#include "ui/text_entry.h"

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a driver already set in the environment.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0) << SDL_GetError();
    g_app = AppState();
    g_app.theme = &theme_yellow_black;
    g_app.window = SDL_CreateWindow("ui test", 0, 0, 900, 620, SDL_WINDOW_HIDDEN);
    ASSERT_NE(g_app.window, nullptr) << SDL_GetError();
    g_app.renderer = SDL_CreateRenderer(g_app.window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(g_app.renderer, nullptr) << SDL_GetError();
    g_app.font_large = font_open(22);
    g_app.font_ui = font_open(16);
    g_app.font_small = font_open(13);
    ASSERT_TRUE(g_app.font_large && g_app.font_ui && g_app.font_small);
    g_focus = TextFocus();
    status_set("%s", "READY.");
    text_cache_set_enabled(true);
    text_cache_set_limits(kTextCacheDefaultLimits);
    clear(Rgb{0, 0, 0});
  }

  // Also runs when an ASSERT ended SetUp early, hence the null checks. The cache is cleared while
  // renderer and fonts still exist, and the fonts are closed before TTF_Quit.
  void TearDown() override {
    clock_use_real();
    text_cache_clear();
    for (TTF_Font* f : {g_app.font_large, g_app.font_ui, g_app.font_small}) {
      if (f) TTF_CloseFont(f);
    }
    if (g_app.renderer) SDL_DestroyRenderer(g_app.renderer);
    if (g_app.window) SDL_DestroyWindow(g_app.window);
    g_app = AppState();
    g_focus = TextFocus();
    TTF_Quit();
    SDL_Quit();
  }

  static void clear(Rgb c) {
    SDL_SetRenderDrawColor(g_app.renderer, c.r, c.g, c.b, 255);
    SDL_RenderClear(g_app.renderer);
  }

  static Rgb pixel(int x, int y) {
    SDL_Rect r = {x, y, 1, 1};
    Uint32 v = 0;
    SDL_RenderReadPixels(g_app.renderer, &r, SDL_PIXELFORMAT_ARGB8888, &v, 4);
    // ARGB8888 keeps red in bits 16 to 23, and the casts drop the rest: 0x00FF8040 gives 255, 128,
    // 64.
    return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
               static_cast<uint8_t>(v)};
  }

  // Whole-window read-back, 900 x 620 ARGB values.
  static std::vector<Uint32> frame() {
    std::vector<Uint32> px(900 * 620);
    SDL_RenderReadPixels(g_app.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 900 * 4);
    return px;
  }

  // Some pixel of the rectangle is within tol of c on every channel.
  static bool region_has(int x, int y, int w, int h, Rgb c, int tol = 0) {
    std::vector<Uint32> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_Rect r = {x, y, w, h};
    SDL_RenderReadPixels(g_app.renderer, &r, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    for (Uint32 v : px) {
      int pr = (v >> 16) & 255, pg = (v >> 8) & 255, pb = v & 255;
      // The tolerance is needed for smoothed glyph edges; with 12, a channel of 200 matches 212
      // but not 213.
      if (std::abs(pr - c.r) <= tol && std::abs(pg - c.g) <= tol && std::abs(pb - c.b) <= tol) {
        return true;
      }
    }
    return false;
  }

  // Sets the state directly, without SDL events, and it stays until the next call or the fixture's
  // reset.
  static void pointer(int x, int y, int clicked) {
    g_app.mouse_x = x;
    g_app.mouse_y = y;
    g_app.clicked = clicked;
  }
};

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
// The casts print channels as numbers instead of characters.
inline std::ostream& operator<<(std::ostream& os, Rgb c) {
  return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
