// The widget kit drawn on a real software renderer and read back pixel by pixel.
#include <cstring>

#include "ui_fixture.h"

using UiKit = UiFixture;

namespace {
Rgb quarter(Rgb c) {
  return Rgb{static_cast<uint8_t>(c.r / 4), static_cast<uint8_t>(c.g / 4),
             static_cast<uint8_t>(c.b / 4)};
}
}  // namespace

TEST_F(UiKit, ButtonStatesDrawAndReact) {
  const Theme& t = theme_yellow_black;
  struct Case {
    int enabled, px, py, clicked, result;
    Rgb fill, outline;
  } cases[] = {
      {1, 150, 120, 1, 1, quarter(t.ok), t.text},     // hovered and clicked: activates
      {1, 150, 120, 0, 0, quarter(t.ok), t.text},     // hovered only
      {1, 10, 10, 1, 0, t.background, t.dim},         // clicked elsewhere
      {1, 300, 120, 1, 0, t.background, t.dim},       // right edge is outside (x + w)
      {1, 299, 139, 1, 1, quarter(t.ok), t.text},     // last pixel inside
      {0, 150, 120, 1, 0, kDisabledFill, kDisabledOutline},  // disabled never activates
  };
  for (const Case& c : cases) {
    clear(Rgb{0, 0, 0});
    pointer(c.px, c.py, c.clicked);
    EXPECT_EQ(ui_button(100, 100, 200, 40, "PLAY", c.enabled), c.result) << c.px << "," << c.py;
    EXPECT_EQ(pixel(103, 103), c.fill) << c.px << "," << c.py;
    EXPECT_EQ(pixel(100, 120), c.outline);
  }
}

TEST_F(UiKit, OverlappingButtonsBothActivate) {
  pointer(160, 120, 1);
  EXPECT_EQ(ui_button(100, 100, 100, 40, "A", 1), 1);
  EXPECT_EQ(ui_button(150, 100, 100, 40, "B", 1), 1);
}

TEST_F(UiKit, SmallButtonUsesAccentColouring) {
  const Theme& t = theme_yellow_black;
  pointer(110, 110, 0);
  EXPECT_EQ(ui_small_button(100, 100, 80, 24, "COPY", 1), 0);
  EXPECT_EQ(pixel(102, 102), (Rgb{0, static_cast<uint8_t>(t.accent.g / 4), 0}));
  EXPECT_EQ(pixel(100, 110), t.accent);
  pointer(0, 0, 1);
  ui_small_button(100, 100, 80, 24, "COPY", 1);
  EXPECT_EQ(pixel(100, 110), colour_small_button_outline());
  EXPECT_TRUE(region_has(100, 100, 80, 24, t.accent, 8));  // label in accent either way
}

TEST_F(UiKit, CheckboxActiveAreaEndsAtLabel) {
  const char* label = "Password protected";
  int label_w = ui_text_width(g_app.font_ui, label);
  ASSERT_GT(label_w, 0);
  int value = 0;
  pointer(88 + label_w - 1, 205, 1);
  EXPECT_EQ(ui_checkbox(200, &value, label), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(pixel(60, 210), theme_yellow_black.accent);  // hovered outline
  EXPECT_EQ(pixel(70, 210), theme_yellow_black.background);  // drawn before the toggle
  pointer(88 + label_w, 205, 1);
  EXPECT_EQ(ui_checkbox(200, &value, label), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(pixel(70, 210), theme_yellow_black.ok);  // the tick
  EXPECT_EQ(pixel(60, 210), theme_yellow_black.dim);
  pointer(60, 200, 1);
  EXPECT_EQ(ui_checkbox(200, &value, label), 1);
  EXPECT_EQ(value, 0);
}

TEST_F(UiKit, TextFieldClickPlacesCaretAtNearestBoundary) {
  char buf[32] = "abcdef";
  int cw = ui_text_width(g_app.font_ui, "a");
  ASSERT_GT(cw, 2);
  int x0 = 100 + 6;
  struct Case {
    int rel, caret;
  } cases[] = {
      {0, 0}, {cw / 2 - 1, 0}, {cw + 1, 1}, {2 * cw - 1, 2}, {6 * cw + 40, 6},
  };
  for (const Case& c : cases) {
    g_focus = TextFocus();
    pointer(x0 + c.rel, 110, 1);
    ui_text_field(100, 100, 200, 28, "", buf, sizeof buf, 0);
    EXPECT_EQ(g_focus.field, buf);
    EXPECT_EQ(g_focus.capacity, 32);
    EXPECT_EQ(g_focus.caret, c.caret) << "rel " << c.rel;
  }
  if (cw % 2 == 0) {  // exactly halfway: the later boundary
    pointer(x0 + cw + cw / 2, 110, 1);
    ui_text_field(100, 100, 200, 28, "", buf, sizeof buf, 0);
    EXPECT_EQ(g_focus.caret, 2);
  }
}

TEST_F(UiKit, MaskedFieldShowsStarsAndPutsCaretAtEnd) {
  char secret[16] = "hunter";
  pointer(110, 110, 1);
  ui_text_field(100, 100, 200, 28, "PASSWORD", secret, sizeof secret, 1);
  EXPECT_EQ(g_focus.caret, 6);
  // The stars are drawn, never the text: compare against a field holding "******".
  clock_set_fake(1000);  // even half-second: no caret
  g_focus = TextFocus();
  pointer(0, 0, 0);
  clear(Rgb{0, 0, 0});
  ui_text_field(100, 100, 200, 28, "", secret, sizeof secret, 1);
  std::vector<Uint32> masked = frame();
  char stars[16] = "******";
  clear(Rgb{0, 0, 0});
  ui_text_field(100, 100, 200, 28, "", stars, sizeof stars, 0);
  EXPECT_EQ(frame(), masked);
}

TEST_F(UiKit, FocusedLongTextKeepsCaretAtRightEdge) {
  char buf[128] = "0123456789012345678901234567890123456789";
  clock_set_fake(1000);  // caret hidden, so only the text differs
  auto draw = [&](bool focused, int caret) {
    clear(Rgb{0, 0, 0});
    g_focus = TextFocus();
    if (focused) {
      g_focus.field = buf;
      g_focus.capacity = sizeof buf;
      g_focus.caret = caret;
    }
    pointer(0, 0, 0);
    ui_text_field(100, 100, 200, 28, "", buf, sizeof buf, 0);
    std::vector<Uint32> px = frame();
    std::vector<Uint32> inner;  // inside the outline only
    for (int y = 102; y < 126; ++y) {
      for (int x = 106; x < 294; ++x) inner.push_back(px[y * 900 + x]);
    }
    return inner;
  };
  std::vector<Uint32> unfocused = draw(false, 0);
  EXPECT_EQ(draw(true, 0), unfocused);  // caret at the start: text starts at x0
  EXPECT_NE(draw(true, 40), unfocused);  // caret at the end: text scrolled left
  // The end of the text ("...789") is now visible at the right edge of the inner area.
  EXPECT_TRUE(region_has(260, 102, 34, 24, theme_yellow_black.text, 40));
}

TEST_F(UiKit, BackgroundHasTopGlowAndThemeColour) {
  ui_clear_background();
  Rgb bg = theme_yellow_black.background;
  EXPECT_EQ(pixel(450, 300), bg);
  Rgb top = pixel(450, 0);  // glow alpha 140 over the background
  EXPECT_NEAR(top.g, (50 * 140 + bg.g * (255 - 140)) / 255, 1);
  EXPECT_EQ(pixel(450, 70), bg);
}

TEST_F(UiKit, TextReportsWidthAndSkipsMissingText) {
  EXPECT_EQ(ui_text(g_app.font_ui, 0, 0, theme_yellow_black.text, ""), 0);
  EXPECT_EQ(ui_text(nullptr, 0, 0, theme_yellow_black.text, "x"), 0);
  EXPECT_EQ(ui_text(g_app.font_ui, 0, 0, theme_yellow_black.text, nullptr), 0);
  EXPECT_EQ(ui_text_width(nullptr, "x"), 0);
  int w = ui_text(g_app.font_ui, 10, 10, theme_yellow_black.text, "HELLO");
  EXPECT_EQ(w, ui_text_width(g_app.font_ui, "HELLO"));
  EXPECT_EQ(ui_text(g_app.font_ui, 10, 10, theme_yellow_black.text, "   "),
            ui_text_width(g_app.font_ui, "   "));  // no ink, still its width
  EXPECT_GT(ui_text_width(g_app.font_ui, "   "), 0);
  std::string long_text(600, 'x');
  EXPECT_EQ(ui_text(g_app.font_ui, 0, 40, theme_yellow_black.text, long_text.c_str()),
            ui_text_width(g_app.font_ui, std::string(511, 'x').c_str()));
  // A cut inside a two-byte character drops the whole character.
  std::string accents = std::string(510, 'x') + "\xc3\xa9" + "tail";
  EXPECT_EQ(ui_text(g_app.font_ui, 0, 80, theme_yellow_black.text, accents.c_str()),
            ui_text_width(g_app.font_ui, std::string(510, 'x').c_str()));
}
