// The game lobby screen's rules, and the screen itself drawn on a software renderer for
// what depends on its state (team picker, kick menu, the locked arguments field).
#include <cstring>
#include <string>

#include "app/settings.h"
#include "lobby/player_table.h"
#include "ui/screens/lobby_parts.h"
#include "ui/screens/lobby_rules.h"
#include "ui/screens/lobby_screen.h"
#include "ui/chat_inputs.h"
#include "ui/layout_record.h"
#include "ui_fixture.h"

// Tests the lobby at two levels. The rule functions are called directly with tables of inputs,
// while the LobbyDraw tests set the global lobby, settings and focus, place the pointer, draw one
// frame and look at what changed. Drawing is also what handles input, so a click has no effect
// until the next frame. The pointer positions are tied to the row layout, and a change of layout
// has to be followed here.
TEST(LobbyRules, ArgsHeadingByRoleAndLock) {
  struct Case {
    int hosting, locked;
    const char* heading;
    int read_only;
  } cases[] = {
      {1, 1, "EXTRA -net ARGS  [shared: host]", 0},
      {0, 1, "EXTRA -net ARGS  [read-only]", 1},
      {1, 0, "EXTRA -net ARGS  [shared: all]", 0},
      {0, 0, "EXTRA -net ARGS  [shared: all]", 0},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(args_heading(c.hosting, c.locked), c.heading);
    EXPECT_EQ(args_read_only(c.hosting, c.locked), c.read_only);
  }
}

TEST(LobbyRules, PingColumnThresholds) {
  // A host's own row reads LOCAL whatever its ping, but a client's own row shows the number. Zero
  // and negative pings count as not measured yet. The shade changes after 80 and after 200, and
  // the number is capped at 9999 so that the text stays six characters wide.
  struct Case {
    int host, local, ping;
    const char* text;
    PingShade shade;
  } cases[] = {
      {1, 1, 50, " LOCAL", PING_LOCAL},   {0, 1, 50, "  50ms", PING_GOOD},
      {1, 0, 0, "  ... ", PING_WAITING},  {1, 0, -3, "  ... ", PING_WAITING},
      {1, 0, 1, "   1ms", PING_GOOD},     {1, 0, 80, "  80ms", PING_GOOD},
      {1, 0, 81, "  81ms", PING_FAIR},    {1, 0, 200, " 200ms", PING_FAIR},
      {1, 0, 201, " 201ms", PING_BAD},    {1, 0, 12000, "9999ms", PING_BAD},
  };
  for (const Case& c : cases) {
    char text[16];
    EXPECT_EQ(ping_column(c.host, c.local, c.ping, text, sizeof text), c.shade) << c.ping;
    EXPECT_STREQ(text, c.text);
  }
}

TEST(LobbyRules, DifferentExecutableAndMapChecks) {
  // Names are compared without regard to case, and an empty name or "?" means unknown, which is
  // not reported as a difference.
  EXPECT_EQ(exe_differs("eduke32.exe", "EDUKE32.EXE"), 0);
  EXPECT_EQ(exe_differs("eduke32.exe", "produke.exe"), 1);
  EXPECT_EQ(exe_differs("", "produke.exe"), 0);
  EXPECT_EQ(exe_differs("eduke32.exe", "?"), 0);
  EXPECT_EQ(exe_differs("eduke32.exe", ""), 0);

  char out[300];
  // A null result means the map may be sent. The extension may be in either case, but a bare
  // ".map" has no name before it and is refused.
  EXPECT_EQ(map_send_refusal("/maps/e1l1.map", out, sizeof out), nullptr);
  EXPECT_EQ(map_send_refusal("/maps/E1L1.MAP", out, sizeof out), nullptr);
  EXPECT_STREQ(map_send_refusal(".map", out, sizeof out), "!! .MAP REQUIRED");
  EXPECT_STREQ(map_send_refusal("/maps/e1l1.mapx", out, sizeof out),
               "!! Only .map files allowed (got /maps/e1l1.mapx)");
  EXPECT_STREQ(team_name(2), "Red");
  // There is no team 9, so it gets the fallback grey.
  EXPECT_EQ(team_colour(9), (Rgb{120, 120, 120}));
}

using LobbyScreen = UiFixture;

TEST_F(LobbyScreen, AddressShortening) {
  TTF_Font* font = g_app.font_small;
  // Limits are given in characters and turned into pixels with the width of "0", which is exact
  // only if the font has a fixed pitch.
  int char_w = ui_text_width(font, "0");
  struct Case {
    const char* text;
    int limit_chars;
    const char* result;
  } cases[] = {
      {"192.168.100.200", 20, "192.168.100.200"},  // fits
      {"192.168.100.200", 15, "192.168.100..."},   // as wide as the limit: cut once
      {"2001:db8:1234:5678::1", 10, "2001:d..."},
      {"abcd", 1, "abcd"},  // four characters stay
      {"abcde", 1, "a..."},  // cut until four are left
  };
  for (const Case& c : cases) {
    char text[64];
    strcpy(text, c.text);
    // The shortened text, dots included, has to end up narrower than the limit: with room for 10
    // characters the IPv6 address becomes "2001:d...", which is 9 long. The four-character floor
    // wins over the limit, so "abcde" stops at "a..." even with room for one.
    shorten_to_fit(font, text, c.limit_chars * char_w);
    EXPECT_STREQ(text, c.result) << c.text;
  }
}

namespace {
class LobbyDraw : public UiFixture {
 protected:
  // The table is initialised before the two players are added. Slot 0 is both the local player and
  // my_index, so a test becomes a client's view just by clearing hosting.
  void SetUp() override {
    UiFixture::SetUp();
    table_init();
    g_lobby = LobbyState();
    settings_reset_defaults();
    g_lobby_screen = LobbyScreenState();
    add_player(0, "Host", 1);
    add_player(1, "Ann", 0);
    g_lobby.hosting = 1;
    g_lobby.my_index = 0;
  }
  void TearDown() override {
    table_init();
    g_lobby = LobbyState();
    UiFixture::TearDown();
  }
  static void add_player(int i, const char* name, int local) {
    PlayerSlot& s = g_players.slots[i];
    s.in_use = 1;
    s.is_local = local;
    strcpy(s.name, name);
  }
  // Hides the frame() that returns pixels in the other UI tests; this one draws the lobby once.
  // Both click flags are cleared afterwards so that one click acts on one frame only.
  static void frame() {
    clear(Rgb{0, 0, 0});
    draw_lobby_screen();
    g_app.clicked = 0;
    g_app.right_clicked = 0;
  }
};
}  // namespace

TEST_F(LobbyDraw, TeamPickerFollowsTheExecutable) {
  // The own row starts at y 92; team 2's box at x 673, y 92 + 22.
  for (const char* exe : {"/games/PRODUKE.EXE", "/games/produke_r2.exe", "/games/eduke32"}) {
    strcpy(g_settings.exe_path, exe);
    // Only the file name after the last slash counts, by its first seven letters in either case,
    // so "produke_r2.exe" has teams and "eduke32" has none.
    bool teams = strncasecmp(strrchr(exe, '/') + 1, "produke", 7) == 0;
    pointer(0, 0, 0);
    frame();
    EXPECT_EQ(region_has(674, 115, 10, 10, team_colour(2)), teams) << exe;
    if (!teams) continue;
    pointer(678, 119, 1);
    frame();
    EXPECT_EQ(g_lobby.team_choice, 2);
    EXPECT_STREQ(g_status_line, "TEAM: Red  (adds -team 2)");
    // Drawn without a click, so the choice has to survive an idle frame. The second click then
    // brings it back to 0, which also lets the next executable start with no team.
    frame();  // the current team's box again: back to none
    pointer(678, 119, 1);
    frame();
    EXPECT_EQ(g_lobby.team_choice, 0);
    EXPECT_STREQ(g_status_line, "TEAM: none (no -team arg)");
  }
}

TEST_F(LobbyDraw, KickMenuOpensOnlyOnAnotherPlayersRowOfAHost) {
  // Rows: own at y 92 (46 high), Ann at y 138.
  struct Case {
    int hosting, y;
    int opens;
  } cases[] = {{1, 140, 1}, {1, 95, 0}, {0, 140, 0}, {1, 300, 0}};
  for (const Case& c : cases) {
    g_lobby.hosting = c.hosting;
    // An earlier case may have left the menu open, which would hide a case that fails to open it.
    g_lobby_screen.kick_menu_slot = -1;
    pointer(700, c.y, 0);
    // Set separately because the last argument of pointer() is the left click. Of the heights
    // tried, 140 is in Ann's row, 95 in the host's own and 300 below both.
    g_app.right_clicked = 1;
    frame();
    EXPECT_EQ(g_lobby_screen.kick_menu_slot, c.opens ? 1 : -1) << c.hosting << " " << c.y;
  }
  // A click outside the open menu closes it without kicking.
  g_lobby.hosting = 1;
  g_lobby_screen.kick_menu_slot = 1;
  g_lobby_screen.kick_menu_x = 700;
  g_lobby_screen.kick_menu_y = 140;
  pointer(100, 100, 1);
  frame();
  EXPECT_EQ(g_lobby_screen.kick_menu_slot, -1);
  EXPECT_TRUE(g_players.slots[1].in_use);
}

TEST_F(LobbyDraw, LockedClientCannotFocusTheArgumentsField) {
  g_lobby.hosting = 0;
  g_lobby.args_locked = 1;
  // The first frame has no click, so it shows that drawing alone takes the focus away from a
  // locked client. The same click is then tried locked and unlocked; the last one getting the
  // focus proves that the position really is on the field.
  g_focus.field = g_lobby.shared_args;  // had the focus when the lock arrived
  pointer(100, 480, 0);
  frame();
  EXPECT_EQ(g_focus.field, nullptr);
  pointer(100, 480, 1);
  frame();
  EXPECT_EQ(g_focus.field, nullptr);
  g_lobby.args_locked = 0;
  pointer(100, 480, 1);
  frame();
  EXPECT_EQ(g_focus.field, g_lobby.shared_args);
}

// The two inputs under the chat say what they are for while empty and not focused.
TEST_F(LobbyDraw, EmptyInputsShowWhatTheyAreFor) {
  // Draws one frame with layout recording on and looks for the words inside any recorded text
  // item. The items are read before recording is switched off.
  auto drawn = [](const char* needle) {
    layout_record_enable(true);
    frame();
    bool found = false;
    for (const LayoutItem& item : layout_record_items()) {
      found = found || (item.kind == LAYOUT_TEXT && item.text.find(needle) != std::string::npos);
    }
    layout_record_enable(false);
    return found;
  };
  struct Case {
    int hosting;
    char* buffer;
    const char* hint;
  } cases[] = {
      {1, g_lobby.shared_args, "game arguments for all players"},
      {0, g_lobby.shared_args, "your own game arguments"},
      {1, g_lobby_chat_input, "chat to the players here"},
  };
  for (const Case& c : cases) {
    g_lobby.hosting = c.hosting;
    g_lobby.args_locked = 0;
    // Both inputs are emptied, since each case points at only one of them and the arguments field
    // is shared by two cases.
    g_lobby.shared_args[0] = g_lobby_chat_input[0] = '\0';
    focus_drop();
    EXPECT_TRUE(drawn(c.hint)) << c.hint;
    g_focus.field = c.buffer;  // focused: the player is typing there
    EXPECT_FALSE(drawn(c.hint)) << c.hint;
    focus_drop();
    strcpy(c.buffer, "-x");
    EXPECT_FALSE(drawn(c.hint)) << c.hint;
    // Resetting g_lobby does not cover the separate chat input, so the typed text is removed here.
    c.buffer[0] = '\0';
  }
}
