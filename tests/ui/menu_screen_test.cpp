// The menu's rules: the credits code, the theme switch, where the IRC button leads, and
// the credits overlay swallowing clicks; the IRC presets.
#include <cstring>

#include "app/settings.h"
#include "irc/irc_session.h"
#include "lobby/player_table.h"
#include "ui/effects.h"
#include "ui/screens/irc_settings_screen.h"
#include "ui/screens/menu_screen.h"
#include "ui_fixture.h"

namespace {
// Drives the menu and the IRC settings screen by placing a click and drawing the screen once, then
// reads the outcome from global state: the current screen, the settings, the status line and the
// running flag. The credits code is fed key by key without drawing, and the two effects are judged
// by their pixels or their grid. The fixture takes IRC offline and restores the default settings
// around each test, because the screens write to both the settings and the shared application
// state.
class MenuScreen : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    g_irc.state = IRC_OFFLINE;
    settings_reset_defaults();
  }
  void TearDown() override {
    g_irc.state = IRC_OFFLINE;
    settings_reset_defaults();
    UiFixture::TearDown();
  }
  static void forget_code() {
    g_app.credits_shown = 0;
    std::memset(g_app.code_keys, 0, sizeof g_app.code_keys);
  }
  // Does not reset anything first, so letters from an earlier call still count and credits that
  // are already open give true. Call forget_code() for a fresh start.
  static bool type_code(const char* keys) {
    for (const char* k = keys; *k; ++k) credits_code_key(*k);
    return g_app.credits_shown != 0;
  }
};

TEST_F(MenuScreen, CreditsCodeOpensOnTheSixMostRecentLetters) {
  struct Case {
    const char* keys;
    bool opens;
  };
  // Characters that are not letters are skipped, so "v1o-r p.a!x" reads as "vorpax". A wrong start
  // does no harm: after "vorqaxvorpax" the last six letters are the code.
  const Case cases[] = {
      {"vorpax", true},   {"VORPAX", true},  {"VoRpAx", true},     {"v1o-r p.a!x", true},
      {"vorqax", false},  {"vorpa", false},  {"vorqaxvorpax", true}, {"xxvorpax", true},
      {"vorpaxx", true},  // opened at the sixth letter; the seventh does not close it
  };
  for (const Case& c : cases) {
    forget_code();
    EXPECT_EQ(type_code(c.keys), c.opens) << c.keys;
  }
  forget_code();
  type_code("vorpax");
  EXPECT_STREQ(g_app.code_keys, "");  // cleared on a match
  // Closed by hand, or the next type_code() would report the credits opened by the previous one.
  g_app.credits_shown = 0;
  EXPECT_FALSE(type_code("orpax"));  // no letters left over from the last match
}

TEST_F(MenuScreen, ThemeButtonAlternatesAndNamesTheTheme) {
  const Theme* start = g_app.theme;
  menu_toggle_theme();
  EXPECT_STREQ(g_status_line, "THEME: WHITE/BLACK");
  EXPECT_NE(g_app.theme, start);
  menu_toggle_theme();
  EXPECT_STREQ(g_status_line, "THEME: YELLOW/BLACK");
  // Compares pointers: two toggles have to lead back to the same theme object, not just to an
  // equal one.
  EXPECT_EQ(g_app.theme, start);
}

TEST_F(MenuScreen, IrcButtonLeadsByConnectionState) {
  struct Case {
    int state;
    Screen to;
  };
  for (Case c : {Case{IRC_OFFLINE, IRC_CFG}, Case{IRC_CONNECTING, IRC_CFG},
                 Case{IRC_REGISTERING, IRC_CFG}, Case{IRC_WELCOMED, IRC_CFG},
                 Case{IRC_IN_CHANNEL, IRC_LOBBY}}) {
    g_irc.state = c.state;
    // Four cases in a row expect IRC_CFG, so without this a screen left from the previous case
    // could pass for a new result.
    g_app.screen = MENU;
    pointer(450, 180, 1);  // "[ 0 ] IRC"
    draw_menu_screen();
    EXPECT_EQ(g_app.screen, c.to) << c.state;
  }
}

TEST_F(MenuScreen, ButtonsRouteAndExit) {
  pointer(450, 240, 1);
  draw_menu_screen();
  EXPECT_EQ(g_app.screen, HOST_CFG);
  EXPECT_EQ(g_lobby.hosting, 1);
  g_app.screen = MENU;
  pointer(450, 300, 1);
  draw_menu_screen();
  EXPECT_EQ(g_app.screen, JOIN_CFG);
  // HOST set this to 1 just above, so JOIN has to clear it and cannot rely on a default.
  EXPECT_EQ(g_lobby.hosting, 0);
  g_app.screen = MENU;
  pointer(450, 420, 1);
  draw_menu_screen();
  EXPECT_STREQ(g_status_line, "THEME: WHITE/BLACK");
  pointer(450, 370, 1);
  draw_menu_screen();
  EXPECT_EQ(g_app.running, 0);
}

TEST_F(MenuScreen, ClickWhileCreditsShownOnlyClosesThem) {
  g_app.credits_shown = 1;
  // The same click ends the program in ButtonsRouteAndExit, so running staying 1 shows that the
  // overlay took it.
  pointer(450, 370, 1);  // on "[ 3 ] EXIT"
  draw_menu_screen();
  EXPECT_EQ(g_app.credits_shown, 0);
  EXPECT_EQ(g_app.running, 1);
  EXPECT_EQ(g_app.screen, MENU);
}

TEST_F(MenuScreen, PresetThenBackKeepsTheServer) {
  g_app.screen = IRC_CFG;
  pointer(580, 298, 1);  // "[ EFnet ]"
  draw_irc_settings_screen();
  EXPECT_STREQ(g_settings.irc_server, "irc.efnet.org");
  EXPECT_STREQ(g_settings.irc_port, "6667");
  EXPECT_STREQ(g_status_line, "preset: EFnet (irc.efnet.org:6667)");
  pointer(390, 360, 1);  // "< BACK"
  draw_irc_settings_screen();
  EXPECT_EQ(g_app.screen, MENU);
  // The preset writes straight to the settings, and going back does not undo it.
  EXPECT_STREQ(g_settings.irc_server, "irc.efnet.org");
}

TEST_F(MenuScreen, SpiralDependsOnlyOnTheClock) {
  clear(Rgb{0, 0, 0});
  credits_spiral_draw(12345);
  std::vector<Uint32> a = frame();
  clear(Rgb{0, 0, 0});
  credits_spiral_draw(12345);
  EXPECT_EQ(frame(), a);
  clear(Rgb{0, 0, 0});
  // 3000 later on the clock, the picture has to differ. The two equal frames before it show that
  // no hidden state or randomness takes part.
  credits_spiral_draw(15345);
  EXPECT_NE(frame(), a);
}

TEST_F(MenuScreen, MatrixKeepsItsGlyphsAcrossToggles) {
  g_app.matrix_fx = 1;
  matrix_draw();
  // A copy, so the comparison after the toggles is against the values from the first draw.
  MatrixGrid grid = matrix_grid();
  EXPECT_GT(grid.columns, 0);
  EXPECT_LE(grid.columns, 160);
  // The columns may run past the right edge by one step at most: with a step of 10, up to 91
  // columns pass on the 900-pixel width.
  EXPECT_EQ(grid.columns * grid.column_step <= 900 + grid.column_step, true);
  g_app.matrix_fx = 0;
  clear(Rgb{0, 0, 0});
  matrix_draw();  // off: draws nothing
  // The whole frame must still be the black it was just cleared to.
  EXPECT_EQ(frame(), std::vector<Uint32>(900 * 620, 0xFF000000u));
  g_app.matrix_fx = 1;
  matrix_draw();  // on again: the same grid, the glyphs are not rebuilt
  EXPECT_EQ(matrix_grid().columns, grid.columns);
  EXPECT_EQ(matrix_grid().cell_h, grid.cell_h);
  matrix_release();
}
}  // namespace

TEST_F(MenuScreen, TlsPresetAndSwitch) {
  g_app.screen = IRC_CFG;
  // Starts from off, so the 1 expected below can only come from the preset.
  g_settings.irc_tls = 0;
  pointer(465, 298, 1);  // "[ Libera ]": documents TLS on 6697
  draw_irc_settings_screen();
  EXPECT_STREQ(g_settings.irc_server, "irc.libera.chat");
  EXPECT_STREQ(g_settings.irc_port, "6697");
  EXPECT_EQ(g_settings.irc_tls, 1);
  pointer(580, 298, 1);  // "[ EFnet ]": plain 6667
  draw_irc_settings_screen();
  EXPECT_STREQ(g_settings.irc_port, "6667");
  // A preset sets TLS along with the port, so choosing a plain one also switches off what the
  // previous preset turned on.
  EXPECT_EQ(g_settings.irc_tls, 0);
  pointer(70, 406, 1);  // the TLS switch
  draw_irc_settings_screen();
  EXPECT_EQ(g_settings.irc_tls, 1);
  pointer(70, 406, 0);
  draw_irc_settings_screen();  // no click: stays
  EXPECT_EQ(g_settings.irc_tls, 1);
  // The idle frame in between shows that the switch follows clicks and not the pointer resting on
  // it; this second click turns it off again.
  pointer(70, 406, 1);
  draw_irc_settings_screen();
  EXPECT_EQ(g_settings.irc_tls, 0);
}
