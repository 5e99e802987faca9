// The matrix rain: falling columns of glyphs, drawn from 48 textures rendered once.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "ui/effects.h"
#include "ui/kit.h"

namespace {
const char kGlyphs[] = "0123456789ABCDEFGHIJKLMNZ:=*+-<>|/#$%&^!?";
// Must equal the number of characters in kGlyphs. With 48 slots, slots 41 to 47 repeat the first
// seven glyphs.
const int kGlyphCount = 41;
const int kSlots = 48;
const int kMaxColumns = 160;
const float kGolden = 1.61803398875f;

struct GlyphCache {
  SDL_Texture* slot[kSlots];
  int cell_w, cell_h;
  int built;
};

struct Column {
  int head, length, speed, tick;
};

GlyphCache g_cache = {};
Column g_columns[kMaxColumns];
int g_seeded = 0;

void build_cache() {
  // White textures take on any tint later through the colour mod, so one texture serves every
  // shade.
  const SDL_Color white = {255, 255, 255, 255};
  for (int i = 0; i < kSlots; ++i) {
    char text[2] = {kGlyphs[i % kGlyphCount], 0};
    SDL_Surface* s = TTF_RenderUTF8_Blended(g_app.font_small, text, white);
    // A glyph that fails to render leaves its slot null, and draw_glyph skips it.
    if (!s) continue;
    if (s->w > g_cache.cell_w) g_cache.cell_w = s->w;
    if (s->h > g_cache.cell_h) g_cache.cell_h = s->h;
    g_cache.slot[i] = SDL_CreateTextureFromSurface(g_app.renderer, s);
    SDL_FreeSurface(s);
    if (g_cache.slot[i]) SDL_SetTextureBlendMode(g_cache.slot[i], SDL_BLENDMODE_BLEND);
  }
  if (g_cache.cell_w < 8) g_cache.cell_w = 8;
  // A height under 12 becomes 14, the value matrix_grid tests for when it picks 44 rows.
  if (g_cache.cell_h < 12) g_cache.cell_h = 14;
  g_cache.built = 1;
}

void seed_columns(int rows) {
  // With 44 rows limit is 27, so lengths run from 6 to 32.
  int limit = static_cast<int>(static_cast<float>(rows) / kGolden);
  if (limit < 6) limit = 6;
  for (Column& c : g_columns) {
    // Heads start at or above the top row, spread over one screen height, so the columns do not
    // all enter together.
    c.head = -(std::rand() % rows);
    c.length = std::rand() % limit + 6;
    c.tick = 0;
    c.speed = std::rand() % 3 + 1;
  }
  g_seeded = 1;
}

void step_column(Column* c, int rows) {
  // speed is the number of calls per step, so a larger value falls more slowly.
  if (++c->tick < c->speed) return;
  c->tick = 0;
  ++c->head;
  // The whole tail must leave the bottom first: with 44 rows and length 10 the column restarts
  // when head reaches 55.
  if (c->head - c->length > rows) {
    c->head = -(std::rand() % 10);
    c->speed = std::rand() % 3 + 1;
  }
}

void draw_glyph(int slot, Rgb tint, int alpha, const SDL_Rect& cell) {
  SDL_Texture* tex = g_cache.slot[slot];
  if (!tex) return;
  SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(alpha));
  SDL_RenderCopy(g_app.renderer, tex, nullptr, &cell);
}

void draw_column(int index, Column* c, const MatrixGrid& grid) {
  step_column(c, grid.rows);
  int x = index * grid.column_step;
  // The part behind the head that is drawn brighter: length 10 gives 6, so j from 1 to 5.
  int bright = static_cast<int>(static_cast<float>(c->length) / kGolden);
  if (bright < 1) bright = 1;
  for (int j = 0; j < c->length; ++j) {
    int row = c->head - j;
    if (row < 0 || row >= grid.rows) continue;
    // Fades towards the tail: with length 10, alpha is 190 at the head and 19 at j = 9.
    int alpha = 190 - j * 190 / c->length;
    if (alpha < 0) alpha = 0;
    // Depends on column and row alone, so a tail cell keeps its glyph while the column moves on.
    int seed = 131 * index + 977 * row;
    SDL_Rect cell = {x, row * grid.cell_h, grid.cell_w, grid.cell_h};
    if (j == 0) {
      int slot = ((seed + std::rand()) % kSlots + kSlots) % kSlots;
      draw_glyph(slot, Rgb{210, 255, 220}, alpha, cell);
    } else {
      draw_glyph(seed % kSlots, j < bright ? Rgb{120, 255, 150} : Rgb{0, 200, 70}, alpha, cell);
    }
  }
  if (c->head >= 0 && c->head < grid.rows) {
    SDL_SetRenderDrawColor(g_app.renderer, 120, 255, 160, 40);
    SDL_Rect glow = {x - 2, c->head * grid.cell_h - 2, grid.cell_w + 4, grid.cell_h + 4};
    SDL_RenderFillRect(g_app.renderer, &glow);
  }
}
}  // namespace

MatrixGrid matrix_grid() {
  MatrixGrid g = {0, 0, 0, 0, 0};
  if (!g_cache.built) return g;
  g.cell_w = g_cache.cell_w;
  g.cell_h = g_cache.cell_h < 8 ? 8 : g_cache.cell_h;
  if (g_cache.cell_w <= 8) {
    g.column_step = 10;
    g.columns = 90;
  } else {
    g.column_step = g_cache.cell_w + 2 < 6 ? 6 : g_cache.cell_w + 2;
    g.columns = 900 / g.column_step < 1 ? 1 : 900 / g.column_step;
  }
  g.rows = g_cache.cell_h == 14 ? 44 : 620 / g.cell_h;
  if (g.rows < 1) g.rows = 1;
  return g;
}

void matrix_draw() {
  if (!g_app.matrix_fx) return;
  if (!g_cache.built) build_cache();
  // The order matters: the grid is all zeros until the cache is built, and seed_columns divides by
  // its row count.
  MatrixGrid grid = matrix_grid();
  if (!g_seeded) seed_columns(grid.rows);
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_BLEND);
  int columns = grid.columns < kMaxColumns ? grid.columns : kMaxColumns;
  for (int c = 0; c < columns; ++c) draw_column(c, &g_columns[c], grid);
  SDL_SetRenderDrawBlendMode(g_app.renderer, SDL_BLENDMODE_NONE);
}

// Must run while the renderer still exists, since the textures belong to it. Clearing built and
// g_seeded makes the next matrix_draw build and seed again.
void matrix_release() {
  for (SDL_Texture*& t : g_cache.slot) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
  }
  g_cache = GlyphCache();
  g_seeded = 0;
}
