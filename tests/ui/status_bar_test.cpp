// The status bar: its rectangle, rule, bracketed status text and clock.
#include <cstring>
#include <string>
#include <vector>

#include "lobby/player_table.h"
#include "ui/layout_record.h"
#include "ui/status_bar.h"
#include "ui_fixture.h"

using UiStatusBar = UiFixture;

// The status is set first because status_bar_draw puts the current status line behind the screen
// name, which gives the "[MENU] HOSTING..." string measured below.
TEST_F(UiStatusBar, DrawsFillRuleTextAndClock) {
  status_set("%s", "HOSTING. WAITING FOR PLAYERS.");
  status_bar_draw();
  const Theme& t = theme_yellow_black;
  // Both points lie under the text, and the second is the last pixel of the 900 x 620 window, so
  // the fill must reach the corner.
  EXPECT_EQ(pixel(450, 616), kStatusBarFill);
  EXPECT_EQ(pixel(899, 619), kStatusBarFill);
  EXPECT_EQ(pixel(0, 598), t.dim);
  EXPECT_EQ(pixel(899, 598), t.dim);
  EXPECT_EQ(pixel(450, 597), (Rgb{0, 0, 0}));  // nothing above the bar
  int text_w = ui_text_width(g_app.font_small, "[MENU] HOSTING. WAITING FOR PLAYERS.");
  EXPECT_TRUE(region_has(8, 601, text_w, 16, t.ok, 12));
  // A negative check is stricter with a larger tolerance: 60 also catches faint, blended glyph
  // edges past the measured end of the text.
  EXPECT_FALSE(region_has(8 + text_w + 4, 599, 600, 20, t.ok, 60));
  Rgb hint = colour_hint();
  EXPECT_TRUE(region_has(800, 601, 90, 16, hint, 12));  // the clock, ending at x 890
  EXPECT_FALSE(region_has(890, 599, 10, 20, hint, 60));
}

// The "READY." status from SetUp supplies the text pixels looked for here.
TEST_F(UiStatusBar, ThemeSwitchRecoloursBar) {
  g_app.theme = &theme_white_black;
  status_bar_draw();
  EXPECT_EQ(pixel(300, 598), theme_white_black.dim);
  EXPECT_TRUE(region_has(8, 601, 60, 16, theme_white_black.ok, 12));
}

// The 300-byte status adds 255 bytes after the prefix, so "[MENU] " (7 bytes) gives 262. LOBBY
// appears twice because its prefix depends on hosting.
TEST_F(UiStatusBar, ComposesScreenNameAndCutsTo319Bytes) {
  struct Case {
    Screen screen;
    int hosting;
    const char* prefix;
  } cases[] = {
      {MENU, 0, "[MENU] "},         {HOST_CFG, 1, "[HOST/CFG] "},
      {JOIN_CFG, 0, "[JOIN/CFG] "}, {LOBBY, 1, "[HOSTING/LOBBY] "},
      {LOBBY, 0, "[CLIENT/LOBBY] "}, {IRC_CFG, 0, "[IRC/CFG] "},
      {IRC_LOBBY, 0, "[IRC] "},     {static_cast<Screen>(4), 0, "[MENU] "},
  };
  std::string long_status(300, 'S');
  status_set("%s", long_status.c_str());
  for (const Case& c : cases) {
    g_app.screen = c.screen;
    g_lobby.hosting = c.hosting;
    char out[320];
    status_bar_compose(out, sizeof out);
    EXPECT_EQ(std::string(out).rfind(c.prefix, 0), 0u) << out;
    size_t expected = std::strlen(c.prefix) + 255;
    EXPECT_EQ(std::strlen(out), expected < 319 ? expected : 319u);
  }
  // UiFixture resets g_app but not g_lobby, so this is put back by hand for later tests.
  g_lobby.hosting = 0;
}

// A status wider than the bar leaves room for the clock: it is cut after a whole word and
// ends in "...".
TEST_F(UiStatusBar, LongStatusStopsBeforeTheClockAtAWord) {
  const char* status =
      "CONNECT FAILED: 2001:db8:1234:5678::77:23513 (err=111 Connection refused) (host is not "
      "accepting connections - is the host hosting?)";
  status_set("%s", status);
  g_app.screen = JOIN_CFG;
  // Recording is on only around this draw, so the list holds just the bar's items, the status text
  // before the clock.
  layout_record_enable(true);
  status_bar_draw();
  std::vector<LayoutItem> texts;
  for (const LayoutItem& item : layout_record_items()) {
    if (item.kind == LAYOUT_TEXT) texts.push_back(item);
  }
  layout_record_enable(false);
  g_app.screen = MENU;
  ASSERT_EQ(texts.size(), 2u);
  const LayoutItem& shown = texts[0];
  const LayoutItem& clock = texts[1];
  EXPECT_LT(shown.rect.x + shown.rect.w + 8, clock.rect.x) << shown.text;
  ASSERT_GE(shown.text.size(), 4u);
  EXPECT_EQ(shown.text.substr(shown.text.size() - 3), "...");
  std::string head = shown.text.substr(0, shown.text.size() - 3);
  std::string whole = std::string("[JOIN/CFG] ") + status;
  // The space after head proves the cut fell at a word's end: "CONNECT FAILED:" would pass,
  // "CONNECT FAI" would not.
  EXPECT_EQ(whole.rfind(head + " ", 0), 0u) << "cut inside a word: " << shown.text;
}
