#pragma once
// Rendered text textures, kept between frames so a screen that draws the same few
// hundred strings every frame renders each one once. Keyed by font, colour and text;
// bounded in entries and texture bytes, least recently used first out, and entries
// left unused for a while are dropped so a screen left behind frees its textures.
#include <cstddef>
#include <cstdint>

#include "ui/theme.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

struct TextCacheLimits {
  int max_entries;
  size_t max_bytes;
  uint32_t idle_ms;  // entries unused this long are evicted
};

struct TextCacheStats {
  uint64_t hits;
  uint64_t misses;
  int entries;
  size_t bytes;
};

constexpr TextCacheLimits kTextCacheDefaultLimits = {1024, 16u * 1024u * 1024u, 5000};

// A rendered text: its full size as laid out, and the texture of the part that holds
// ink, placed at (ink_x, ink_y) inside it. The cache trims the fully transparent rows
// and columns once, so that every later draw blends fewer pixels; a text without ink
// (blanks) has no texture but still its width.
struct CachedText {
  bool rendered;         // false: the text could not be rendered at all
  SDL_Texture* texture;  // owned by the cache (or by the caller when caching is off)
  int w, h;
  int ink_x, ink_y, ink_w, ink_h;
};

// Returns text rendered in font and colour, rendering it on a miss. The texture stays
// valid until the next call. With caching off the caller must pass the result to
// text_cache_release.
CachedText text_cache_get(SDL_Renderer* renderer, TTF_Font* font, Rgb colour, const char* text);
void text_cache_release(const CachedText& text);

// Drops every entry (and its texture): at shutdown before the renderer goes, and
// whenever the fonts or the renderer change.
void text_cache_clear();

void text_cache_set_limits(const TextCacheLimits& limits);
// Off: every draw renders a fresh texture; the entries stay for when it is back on.
void text_cache_set_enabled(bool enabled);
TextCacheStats text_cache_stats();
