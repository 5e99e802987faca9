// The text cache: hits, identical pixels, and its entry, byte and idle bounds.
#include <string>

#include "ui_fixture.h"

using UiTextCache = UiFixture;

namespace {
// Each number makes a different string, so a range of n fresh numbers asks for n entries, and
// repeating a number repeats its key. Rows wrap after 40, which keeps y between 10 and 556, inside
// the window.
void draw_strings(int first, int count) {
  for (int i = first; i < first + count; ++i) {
    ui_text(g_app.font_small, 10, 10 + (i % 40) * 14, theme_yellow_black.text,
            ("line " + std::to_string(i)).c_str());
  }
}
}  // namespace

// The second draw differs only in position and is the one hit; a new colour and then a new font
// each miss. Hits and misses are compared as differences, while entries is absolute and relies on
// the cache starting empty.
TEST_F(UiTextCache, SecondDrawIsAHitAndColourIsPartOfTheKey) {
  TextCacheStats before = text_cache_stats();
  ui_text(g_app.font_ui, 10, 10, theme_yellow_black.text, "PLAY");
  ui_text(g_app.font_ui, 10, 40, theme_yellow_black.text, "PLAY");
  ui_text(g_app.font_ui, 10, 70, theme_yellow_black.ok, "PLAY");
  ui_text(g_app.font_small, 10, 100, theme_yellow_black.ok, "PLAY");
  TextCacheStats after = text_cache_stats();
  EXPECT_EQ(after.misses - before.misses, 3u);
  EXPECT_EQ(after.hits - before.hits, 1u);
  EXPECT_EQ(after.entries, 3);
}

TEST_F(UiTextCache, CachedFrameMatchesUncachedFrame) {
  auto draw = [] {
    ui_clear_background();
    ui_banner();
    pointer(300, 200, 0);
    ui_button(250, 180, 400, 48, "[ 1 ]  HOST   GAME", 1);
    draw_strings(0, 30);
  };
  text_cache_set_enabled(false);
  draw();
  std::vector<Uint32> uncached = frame();
  text_cache_set_enabled(true);
  draw();  // fills the cache
  draw();  // drawn from it
  EXPECT_GT(text_cache_stats().hits, 30u);
  EXPECT_EQ(frame(), uncached);
}

TEST_F(UiTextCache, EntryBoundEvictsLeastRecentlyUsed) {
  text_cache_set_limits(TextCacheLimits{8, 16u << 20, 60000});
  draw_strings(0, 20);
  EXPECT_EQ(text_cache_stats().entries, 8);
  TextCacheStats before = text_cache_stats();
  draw_strings(19, 1);  // among the newest: still there
  draw_strings(0, 1);   // the oldest: long gone
  TextCacheStats after = text_cache_stats();
  EXPECT_EQ(after.hits - before.hits, 1u);
  EXPECT_EQ(after.misses - before.misses, 1u);
  EXPECT_EQ(after.entries, 8);
}

TEST_F(UiTextCache, ByteBoundHoldsAndOversizedTextStillDraws) {
  ui_text(g_app.font_small, 0, 0, theme_yellow_black.text, "line 0");
  size_t one = text_cache_stats().bytes;
  ASSERT_GT(one, 0u);
  text_cache_set_limits(TextCacheLimits{1024, one * 5, 60000});
  draw_strings(0, 50);
  EXPECT_LE(text_cache_stats().bytes, one * 5);
  EXPECT_GE(text_cache_stats().entries, 3);
  std::string wide(400, 'W');  // larger than the whole budget: drawn, not kept
  int entries = text_cache_stats().entries;
  EXPECT_GT(ui_text(g_app.font_ui, 0, 300, theme_yellow_black.text, wide.c_str()), 0);
  EXPECT_TRUE(region_has(0, 300, 400, 20, theme_yellow_black.text, 40));
  EXPECT_LE(text_cache_stats().entries, entries);
  EXPECT_LE(text_cache_stats().bytes, one * 5);
}

TEST_F(UiTextCache, IdleEntriesAreDropped) {
  clock_set_fake(10000);
  ui_text(g_app.font_ui, 0, 0, theme_yellow_black.text, "OLD");
  clock_advance_fake(4000);
  ui_text(g_app.font_ui, 0, 20, theme_yellow_black.text, "NEWER");
  EXPECT_EQ(text_cache_stats().entries, 2);
  // With the limit called L, the time is now 11000 + L: OLD was used L + 1000 ago and goes, NEWER
  // L - 3000 ago and stays. The later step makes NEWEST exactly L old, which already counts as
  // idle, so only LAST remains.
  clock_advance_fake(kTextCacheDefaultLimits.idle_ms - 3000);  // OLD idle, NEWER not yet
  ui_text(g_app.font_ui, 0, 40, theme_yellow_black.text, "NEWEST");
  EXPECT_EQ(text_cache_stats().entries, 2);
  clock_advance_fake(kTextCacheDefaultLimits.idle_ms);
  ui_text(g_app.font_ui, 0, 60, theme_yellow_black.text, "LAST");
  EXPECT_EQ(text_cache_stats().entries, 1);
}

TEST_F(UiTextCache, ClearDropsEverything) {
  draw_strings(0, 10);
  text_cache_clear();
  EXPECT_EQ(text_cache_stats().entries, 0);
  EXPECT_EQ(text_cache_stats().bytes, 0u);
}
