/*
 * Keeps rendered texts as textures in a list ordered by last use, with a hash index from key to
 * list position. A lookup first drops idle entries, then either moves the hit to the front or
 * renders the text, trims it to its ink, makes room and stores it. List, index and byte total
 * describe the same entries and must change together. Entries belong to one renderer, and a call
 * with another one starts the cache afresh.
 */
#include "ui/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <list>
#include <string>
#include <unordered_map>

#include "platform/clock.h"

namespace {

struct Entry {
  std::string key;
  CachedText text;
  size_t bytes;
  uint32_t last_used;
};

using EntryList = std::list<Entry>;  // most recently used first

// The index holds list iterators, which stay valid while other entries come and go; bytes is the
// sum of the entries' own bytes.
struct Cache {
  EntryList entries;
  std::unordered_map<std::string, EntryList::iterator> index;
  SDL_Renderer* renderer = nullptr;
  TextCacheLimits limits = kTextCacheDefaultLimits;
  bool enabled = true;
  size_t bytes = 0;
  uint64_t hits = 0;
  uint64_t misses = 0;
  uint32_t last_sweep = 0;
  SDL_Texture* one_off = nullptr;  // a text too large to keep, freed on the next call
};

Cache& cache() {
  static Cache instance;
  return instance;
}

// The font's address and three colour bytes form a prefix of fixed length, so the text after it
// cannot be confused with it. The font counts by address only: one reopened at the same address
// would match old entries, which is why the cache must be cleared when fonts change.
std::string make_key(TTF_Font* font, Rgb colour, const char* text) {
  std::string key(reinterpret_cast<const char*>(&font), sizeof font);
  key.push_back(static_cast<char>(colour.r));
  key.push_back(static_cast<char>(colour.g));
  key.push_back(static_cast<char>(colour.b));
  key.append(text);
  return key;
}

// The index entry goes first because its key is read from the list node that the last line frees.
void drop(EntryList::iterator it) {
  Cache& c = cache();
  if (it->text.texture) SDL_DestroyTexture(it->text.texture);
  c.bytes -= it->bytes;
  c.index.erase(it->key);
  c.entries.erase(it);
}

// Drops from the least recently used end until the newcomer fits: with 1024 entries and a limit of
// 1024, one incoming entry pushes out one. Called with zeros it only enforces the limits.
void evict_to_fit(int incoming_entries, size_t incoming_bytes) {
  Cache& c = cache();
  while (!c.entries.empty() &&
         (static_cast<int>(c.entries.size()) + incoming_entries > c.limits.max_entries ||
          c.bytes + incoming_bytes > c.limits.max_bytes)) {
    drop(std::prev(c.entries.end()));
  }
}

// Idle entries sit at the tail; checked at most once a second.
void evict_idle(uint32_t now) {
  Cache& c = cache();
  // Zero means no sweep yet. The unsigned subtraction still gives the right age when the
  // millisecond counter wraps.
  if (c.last_sweep != 0 && now - c.last_sweep < 1000) return;
  c.last_sweep = now;
  while (!c.entries.empty() && now - c.entries.back().last_used >= c.limits.idle_ms) {
    drop(std::prev(c.entries.end()));
  }
}

// Destroys no texture; a caller whose renderer is still alive must do that first, as
// text_cache_clear does.
void forget_all() {
  Cache& c = cache();
  c.entries.clear();
  c.index.clear();
  c.bytes = 0;
  c.one_off = nullptr;
  c.last_sweep = 0;
}

// The smallest rectangle holding every pixel with non-zero alpha; w = 0 when none.
SDL_Rect ink_bounds(const SDL_Surface* surface) {
  SDL_Rect full = {0, 0, surface->w, surface->h};
  // Without 32-bit pixels and an alpha mask the ink cannot be told apart, so the whole surface
  // counts as ink.
  if (surface->format->BytesPerPixel != 4 || surface->format->Amask == 0) return full;
  Uint32 amask = surface->format->Amask;
  int left = surface->w, right = -1, top = surface->h, bottom = -1;
  for (int y = 0; y < surface->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                        static_cast<ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if ((row[x] & amask) == 0) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      bottom = y;
    }
  }
  if (right < 0) return SDL_Rect{0, 0, 0, 0};
  // Both edges are inclusive, hence the + 1: ink in columns 3 to 10 is 8 wide.
  return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

SDL_Texture* texture_of(SDL_Renderer* renderer, SDL_Surface* surface, const SDL_Rect& part) {
  if (part.w == surface->w && part.h == surface->h) {
    return SDL_CreateTextureFromSurface(renderer, surface);
  }
  Uint8* origin = static_cast<Uint8*>(surface->pixels) +
                  static_cast<ptrdiff_t>(part.y) * surface->pitch +
                  static_cast<ptrdiff_t>(part.x) * surface->format->BytesPerPixel;
  // The view copies no pixels: it points into the surface and keeps its pitch, so that each row
  // step still crosses a full row. The surface must therefore outlive it.
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
      origin, part.w, part.h, surface->format->BitsPerPixel, surface->pitch, surface->format->format);
  if (!view) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, view);
  SDL_FreeSurface(view);
  return texture;
}

CachedText render(SDL_Renderer* renderer, TTF_Font* font, Rgb colour, const char* text,
                  bool trim) {
  CachedText out = {false, nullptr, 0, 0, 0, 0, 0, 0};
  SDL_Color fg = {colour.r, colour.g, colour.b, 255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text, fg);
  if (!surface) return out;
  SDL_Rect ink = trim ? ink_bounds(surface) : SDL_Rect{0, 0, surface->w, surface->h};
  if (ink.w > 0) out.texture = texture_of(renderer, surface, ink);
  // A blank text succeeds without a texture; ink whose texture could not be made is a failure,
  // which text_cache_get returns without storing.
  out.rendered = ink.w == 0 || out.texture != nullptr;
  out.w = surface->w;
  out.h = surface->h;
  out.ink_x = ink.x;
  out.ink_y = ink.y;
  out.ink_w = ink.w;
  out.ink_h = ink.h;
  SDL_FreeSurface(surface);
  return out;
}

}  // namespace

CachedText text_cache_get(SDL_Renderer* renderer, TTF_Font* font, Rgb colour, const char* text) {
  Cache& c = cache();
  if (!c.enabled) return render(renderer, font, colour, text, false);
  if (c.one_off) {
    SDL_DestroyTexture(c.one_off);
    c.one_off = nullptr;
  }
  if (renderer != c.renderer) {
    // Textures belong to their renderer, which frees them itself when it goes, so
    // another renderer's entries are forgotten, not destroyed.
    forget_all();
    c.renderer = renderer;
  }
  uint32_t now = clock_ms();
  evict_idle(now);
  std::string key = make_key(font, colour, text);
  auto found = c.index.find(key);
  if (found != c.index.end()) {
    c.hits++;
    found->second->last_used = now;
    // Splicing relinks the node without moving it, so the iterator in the index stays good.
    c.entries.splice(c.entries.begin(), c.entries, found->second);
    return found->second->text;
  }
  c.misses++;
  CachedText made = render(renderer, font, colour, text, true);
  if (!made.rendered) return made;
  // Counted at four bytes a pixel of the trimmed part: ink of 100 by 20 is 8000 bytes, and a blank
  // text is 0.
  size_t bytes = static_cast<size_t>(made.ink_w) * static_cast<size_t>(made.ink_h) * 4u;
  // Storing such a text would empty the cache and still not fit, so it is lent out until the next
  // cached lookup destroys it.
  if (bytes > c.limits.max_bytes || c.limits.max_entries < 1) {
    c.one_off = made.texture;
    return made;
  }
  evict_to_fit(1, bytes);
  // The key is copied here and moved only afterwards into the index, which needs the new node to
  // be at the front already.
  c.entries.push_front(Entry{key, made, bytes, now});
  c.index.emplace(std::move(key), c.entries.begin());
  c.bytes += bytes;
  return made;
}

// With caching on this does nothing, since the cache still owns the texture.
void text_cache_release(const CachedText& text) {
  if (!cache().enabled && text.texture) SDL_DestroyTexture(text.texture);
}

void text_cache_clear() {
  Cache& c = cache();
  for (Entry& e : c.entries) {
    if (e.text.texture) SDL_DestroyTexture(e.text.texture);
  }
  if (c.one_off) SDL_DestroyTexture(c.one_off);
  forget_all();
  c.renderer = nullptr;
}

void text_cache_set_limits(const TextCacheLimits& limits) {
  cache().limits = limits;
  // Lower limits take effect at once, not on the next miss.
  evict_to_fit(0, 0);
}

void text_cache_set_enabled(bool enabled) { cache().enabled = enabled; }

TextCacheStats text_cache_stats() {
  const Cache& c = cache();
  return TextCacheStats{c.hits, c.misses, static_cast<int>(c.entries.size()), c.bytes};
}
