// The ABOUT overlay over the menu, with its slowly turning golden-angle spiral.
#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/credit_list.h"
#include "ui/effects.h"
#include "ui/kit.h"

namespace {
// Layout of the overlay; every text is centred on kCentreX.
const int kPanelX = 280, kPanelY = 35, kPanelW = 340, kPanelH = 550;
// The middle of the panel: 280 + 340 / 2 = 450. Moving or resizing the panel means changing this
// too.
const int kCentreX = 450;
const Rgb kPanelFill = {0, 12, 0};
const int kSpiralX = 449, kSpiralY = 468;
const int kSpiralDots = 130;

// One heading with its entries, both placed by absolute window positions. Entries run down from
// first_entry_y in steps of 20.
struct Section {
  const char* heading;
  int heading_y;
  std::vector<std::string> entries;
  int first_entry_y;
};

// The project itself, the free software this build is made with (credit_list.cpp) and
// what it is built and tested with.
const std::vector<Section>& sections() {
  // Built once, on the first call; the credit lines depend only on the build's system, which
  // cannot change while it runs.
  static const std::vector<Section> list = {
      {"Developer", 123, {"The Talvex Launcher project"}, 147},
      {"Contributors", 187, credit_lines(credit_system()), 211},
      {"Special Thanks",
       291,
       {"GoogleTest and CMake", "ngIRCd, Xvfb and xdotool", "Debian and the GNU toolchain"},
       315},
  };
  return list;
}

void centred(TTF_Font* font, int y, Rgb colour, const char* text) {
  ui_text(font, kCentreX - ui_text_width(font, text) / 2, y, colour, text);
}

void draw_texts() {
  const Theme& t = theme_current();
  centred(g_app.font_large, 61, t.accent, "ABOUT");
  ui_line(320, 97, 580, 97, t.accent);
  for (const Section& s : sections()) {
    centred(g_app.font_ui, s.heading_y, t.accent, s.heading);
    // Three rows are the most a section has room for: from 211 they stand at 211, 231 and 251,
    // clear of the next heading at 291.
    for (size_t i = 0; i < s.entries.size() && i < 3; ++i) {
      centred(g_app.font_small, s.first_entry_y + 20 * static_cast<int>(i), t.ok,
              s.entries[i].c_str());
    }
  }
  centred(g_app.font_small, 559, colour_hint(), "// press ESC, SPACE or click to close");
}
}  // namespace

void credits_spiral_draw(uint32_t ticks) {
  // Ticks are milliseconds, so t grows by 0.6 a second and a full turn takes about 10.5 seconds.
  float t = static_cast<float>(ticks) * 0.0006f;
  float pulse = 1.0f + 0.06f * std::sin(1.7f * t);
  for (int i = 1; i <= kSpiralDots; ++i) {
    float fi = static_cast<float>(i);
    // Each dot stands one golden angle (about 137.5 degrees) past the one before; adding the same
    // t to all of them turns the figure as a whole.
    float angle = 2.3999631f * fi + t;
    // The square root keeps the dots evenly dense from the centre outwards. The last one reaches
    // 5.6 * sqrt(130) * 1.06, about 68 pixels, which keeps the spiral above the closing hint at
    // 559.
    float radius = 5.6f * std::sqrt(fi) * pulse;
    int x = kSpiralX + static_cast<int>(radius * std::cos(angle));
    int y = kSpiralY + static_cast<int>(radius * std::sin(angle));
    // c stays between 0 and 1, so red runs from 60 to 250, green from 40 to 184 and blue from 8 to
    // 32, all within a colour byte.
    float c = 0.5f + 0.5f * std::sin(0.3f * fi - 2.2f * t);
    int size = i <= 95 ? 2 : 3;
    ui_fill_rect(x, y, size, size, static_cast<int>(190 * c + 60), static_cast<int>(144 * c + 40),
                 static_cast<int>(24 * c + 8));
  }
}

// Painted back to front: the panel's fill has to come before the frame, texts and spiral, or it
// would cover them.
void credits_draw() {
  ui_darken(205);
  ui_cover(kPanelX, kPanelY, kPanelW, kPanelH, kPanelFill);
  ui_draw_rect(kPanelX, kPanelY, kPanelW, kPanelH, theme_current().accent);
  draw_texts();
  credits_spiral_draw(SDL_GetTicks());
}
