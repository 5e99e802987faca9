// Every screen, in the states a player meets, drawn headless with the layout record on:
// no text may overlap another text, cross a border or line, touch one from the side, be drawn over by a
// later fill, or leave the picture. What a pop-up or an overlay hides does not count.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/message_log.h"
#include "app/settings.h"
#include "args/args_schema.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "lobby/reach_state.h"
#include "net/address_discovery.h"
#include "platform/text_copy.h"
#include "ui/effects.h"
#include "ui/layout_record.h"
#include "ui/screens/args_editor.h"
#include "ui/screens/join_settings_screen.h"
#include "ui/screens/lobby_parts.h"
#include "ui/text_entry.h"
#include "window/app_window.h"
#include "ui_fixture.h"

namespace {
// Takes the larger of the left and top edges and the smaller of the right and bottom ones. Boxes
// apart, or sharing only an edge, get a size of 0 and not a negative one: x 0 to 10 against x 10
// to 20 gives w = 0.
Box meet(const Box& a, const Box& b) {
  int x1 = a.x > b.x ? a.x : b.x, y1 = a.y > b.y ? a.y : b.y;
  int x2 = a.x + a.w < b.x + b.w ? a.x + a.w : b.x + b.w;
  int y2 = a.y + a.h < b.y + b.h ? a.y + a.h : b.y + b.h;
  return Box{x1, y1, x2 > x1 ? x2 - x1 : 0, y2 > y1 ? y2 - y1 : 0};
}

// One side of zero is enough, since meet() can return a box with height but no width.
bool empty(const Box& b) { return b.w <= 0 || b.h <= 0; }

// Edges may coincide, so a text ending exactly at x = 900 is still inside a picture 900 wide.
bool inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

std::string text_of(const Box& b) {
  // Four 32-bit numbers of up to 11 characters plus the punctuation take 50 bytes with the
  // terminator, so 64 always suffice.
  char s[64];
  std::snprintf(s, sizeof s, "(%d,%d %dx%d)", b.x, b.y, b.w, b.h);
  return s;
}

// What is shown of item i: its rectangle within its clip.
Box shown(const LayoutItem& item) { return meet(item.rect, item.clip); }

// A cover drawn between items a and b hides all of area.
bool covered_between(const std::vector<LayoutItem>& items, size_t a, size_t b, const Box& area) {
  // Looks only at items strictly between a and b in drawing order, so callers must pass the
  // smaller index first. A single cover has to hold the whole area; two covers hiding half each do
  // not count.
  for (size_t k = a + 1; k < b; ++k) {
    if (items[k].kind == LAYOUT_COVER && inside(area, shown(items[k]))) return true;
  }
  return false;
}

// Relies on items being in drawing order, as an index comparison stands for "drawn before" or
// "drawn after". Each visible text is held against the other items, and an empty result means a
// clean layout.
std::vector<std::string> layout_faults(const std::vector<LayoutItem>& items) {
  std::vector<std::string> faults;
  const Box picture = {0, 0, 900, 620};
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != LAYOUT_TEXT) continue;
    Box a = shown(items[i]);
    // A text its clip hides completely cannot collide with anything.
    if (empty(a)) continue;
    const std::string name = "'" + items[i].text + "' " + text_of(a);
    if (!inside(a, picture)) faults.push_back(name + " leaves the picture");
    for (size_t j = 0; j < items.size(); ++j) {
      // Borders are the one kind compared in both directions: a line spoils a text whether it was
      // drawn before or after it.
      if (j == i || items[j].kind == LAYOUT_COVER) continue;
      if (items[j].kind == LAYOUT_TEXT && j < i) continue;  // each pair once
      if (items[j].kind == LAYOUT_FILL && j < i) continue;  // the ground it is drawn on
      Box area = meet(a, shown(items[j]));
      // Only a border that does not cross the text gets here; a crossing is reported further down,
      // so one border never yields both faults for the same text.
      if (empty(area) && items[j].kind == LAYOUT_BORDER) {
        // A label whose ink meets the side of its button's outline reads as cut off.
        Box around = {a.x - 2, a.y, a.w + 4, a.h};
        // Widened by 2 pixels to the left and right only. A text at x = 100 with w = 50 probes 98
        // up to 152, so a border at x = 151 touches it and one at x = 152 does not.
        Box touch = meet(around, shown(items[j]));
        if (!empty(touch) && !covered_between(items, i < j ? i : j, i < j ? j : i, touch)) {
          faults.push_back(name + " touches a border " + text_of(shown(items[j])));
        }
        continue;
      }
      if (empty(area)) continue;
      // A cover between the two hid the earlier one here before the later was drawn, as when a
      // pop-up is painted over a label and then gets its own text. A cover drawn after both does
      // not excuse the pair.
      if (covered_between(items, i < j ? i : j, i < j ? j : i, area)) continue;
      if (items[j].kind == LAYOUT_TEXT) {
        faults.push_back(name + " overlaps '" + items[j].text + "' " + text_of(shown(items[j])));
      } else if (items[j].kind == LAYOUT_FILL) {
        faults.push_back(name + " is drawn over by a fill " + text_of(shown(items[j])));
      } else {
        faults.push_back(name + " crosses a border " + text_of(shown(items[j])));
      }
    }
  }
  return faults;
}

// Each fault starts on its own indented line, so a failed EXPECT_EQ lists them under the name of
// the state.
std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "\n  " + l;
  return all;
}

// fill_players() indexes this by slot and other loops use % 8, so it must keep at least
// MAX_PLAYERS names, and exactly eight for the modulo to reach each one.
const char* const kLongNames[] = {"DukeNukemForever", "Xx_LameDuke_xX", "AbcdefghijklmnO",
                                  "PigCopHunter1996", "MightyFootKing", "Holodukemaster",
                                  "ShrinkRayFanatic", "WWWWWWWWWWWWWWW"};

// Lets a fixture that already derives from UiFixture hold the IRC fixture as a member. up() and
// down() make its set-up and tear-down callable from outside, and the empty TestBody() makes the
// type one that can be instantiated.
struct IrcGround : IrcTest {
  void up() { IrcTest::SetUp(); }
  void down() { IrcTest::TearDown(); }
  void TestBody() override {}
};

// The screens draw from global state, so each test fills the globals it needs, calls faults_of()
// per state and expects an empty string. States set within one test build on each other unless
// they are undone.
class ScreenLayout : public UiFixture {
 protected:
  IrcGround irc;
  std::string dir;

  void SetUp() override {
    UiFixture::SetUp();
    irc.up();
    table_init();
    g_lobby = LobbyState();
    settings_reset_defaults();
    g_lobby_screen = LobbyScreenState();
    reach_state_reset();
    args_editor_reset();
    log_clear(&chat_log);
    log_clear(&irc_log);
    // mkdtemp() writes the final name into this array, so it cannot be a string literal.
    char tmpl[] = "/tmp/talvex-layout-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Parks the pointer in the corner, so that no tooltip from hovering gets into a frame that
    // does not ask for one.
    pointer(0, 0, 0);
    layout_record_enable(true);
  }
  void TearDown() override {
    layout_record_enable(false);
    args_editor_reset();
    // SetUp() does not reset this one, so a transfer left active by the client test would show up
    // in later lobby frames.
    g_map_receive = MapReceive();
    reach_state_reset();
    table_init();
    g_lobby = LobbyState();
    log_clear(&chat_log);
    log_clear(&irc_log);
    irc.down();
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    UiFixture::TearDown();
  }

  // One frame as the window draws it; the faults of its layout, named after the state.
  static std::string faults_of(const char* state) {
    // Without the clear, items of the previous state would be compared with those of this frame.
    layout_record_clear();
    frame_draw_screen();
    std::vector<std::string> found = layout_faults(layout_record_items());
    return found.empty() ? std::string() : std::string(state) + ":" + joined(found);
  }

  // Fills every slot with varied values: odd slots are ready, teams run from 1 to 4 and start
  // over, and slot 3 has a different executable. The local flag and my_index both follow me, so
  // they agree.
  static void fill_players(int me) {
    for (int i = 0; i < MAX_PLAYERS; ++i) {
      PlayerSlot& s = g_players.slots[i];
      s.in_use = 1;
      s.is_local = i == me;
      s.ready = i % 2;
      s.ping_ms = 40 + 30 * i;
      s.team = 1 + i % 4;
      text_copy(s.name, sizeof s.name, kLongNames[i]);
      text_copy(s.exe, sizeof s.exe, i == 3 ? "other.exe" : "eduke32");
    }
    g_lobby.my_index = me;
  }

  static void fill_chat() {
    chat_log_add("%s", "*** MAP SELECTED: a_very_long_map_name_for_testing_layout.map ***");
    chat_log_add("%s", "DukeNukemForever: see you in the game, bring a shotgun and some pipebombs");
    chat_log_add("%s", "*** Xx_LameDuke_xX joined the lobby ***");
  }

  // The order of the entries matters: "c", the bitfield, must stay third, because the editor test
  // opens the bit picker with index 2.
  std::string write_schema() {
    std::string path = dir + "/long.json";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return path;
    std::fputs(
        "{\"title\": \"A port with a rather long title for its arguments schema\",\n"
        " \"entries\": [\n"
        "  {\"id\": \"a\", \"kind\": \"switch\", \"type\": \"all\", \"label\": \"A switch whose "
        "label goes on and on to see where it ends up on the row\", \"prefix\": "
        "\"-some-rather-long-switch-name\"},\n"
        "  {\"id\": \"b\", \"kind\": \"text\", \"type\": \"all\", \"label\": \"A value whose "
        "label also goes on for a while longer than usual\", \"prefix\": \"-value-prefix\","
        " \"options\": [{\"value\": \"1\", \"label\": \"The first choice, described at "
        "considerable length\"}], \"default\": \"1\"},\n"
        "  {\"id\": \"c\", \"kind\": \"text\", \"type\": \"all\", \"label\": \"Rules with a "
        "long long label for the bit picker title line\", \"prefix\": \"-rules\", "
        "\"bitfield\": true, \"options\": [\n"
        "    {\"value\": \"1\", \"label\": \"Friendly fire hurts teammates and yourself\"},\n"
        "    {\"value\": \"2\", \"label\": \"Respawning items come back after thirty seconds\"},\n"
        "    {\"value\": \"4\", \"label\": \"Markers\"},\n"
        "    {\"value\": \"8\", \"label\": \"Weapons stay after pickup for everybody\"}]},\n"
        "  {\"id\": \"d\", \"kind\": \"switch\", \"type\": \"client\", \"label\": \"A personal "
        "switch with a long label that wants to be read\", \"prefix\": \"-personal-switch\"},\n",
        f);
    // Enough shared rows for the scroll buttons, the last one beside the lower button.
    for (int i = 0; i < 8; ++i) {
      // JSON allows no comma after the last element, hence the test for i < 7. Entry "d" above
      // already ends in a comma, so at least one row has to follow it.
      std::fprintf(f,
                   "  {\"id\": \"s%d\", \"kind\": \"switch\", \"type\": \"all\", \"label\": "
                   "\"Switch %d\", \"prefix\": \"-t%d\"}%s\n",
                   i, i, i, i < 7 ? "," : "");
    }
    std::fputs(" ]}\n", f);
    std::fclose(f);
    return path;
  }
};
}  // namespace

TEST_F(ScreenLayout, MenuWithCreditsAndMatrix) {
  g_app.screen = MENU;
  EXPECT_EQ(faults_of("menu"), "");
  g_app.matrix_fx = 1;
  EXPECT_EQ(faults_of("menu, matrix"), "");
  // The matrix effect is still on here, so the credits are checked together with it.
  g_app.credits_shown = 1;
  EXPECT_EQ(faults_of("menu, credits"), "");
}

TEST_F(ScreenLayout, IrcSettingsAndLobby) {
  g_app.screen = IRC_CFG;
  EXPECT_EQ(faults_of("IRC settings"), "");

  g_app.screen = IRC_LOBBY;
  g_irc.state = IRC_IN_CHANNEL;
  text_copy(g_settings.irc_nick, sizeof g_settings.irc_nick, "WWWWWWWWWWWWWWW");
  for (int i = 0; i < 40 && i < IRC_MAX_ROOMS; ++i) {
    RoomEntry& r = g_irc.rooms[i];
    r = RoomEntry();
    text_copy(r.nick, sizeof r.nick, kLongNames[i % 8]);
    text_copy(r.ipv4, sizeof r.ipv4, "203.0.113.200");
    text_copy(r.ipv6, sizeof r.ipv6, "2001:db8:1234:5678:9abc:def0:1234:5678");
    r.port = 23513;
    r.locked = i % 2;
    text_copy(r.label, sizeof r.label, "Capture the flag on every map, all night, no rules");
    text_copy(r.mode, sizeof r.mode, "Team DukeMatch (no spawn) with extras");
  }
  g_irc.room_count = 40;
  // Odd entries get the "@" that marks a channel operator, so both forms of a nick are drawn.
  for (int i = 0; i < 300 && i < IRC_MAX_USERS; ++i) {
    // Long nicks, as networks with a NICKLEN of 30 allow.
    std::snprintf(g_irc.users[i], sizeof g_irc.users[i], "%sWWWWWWWWWWWWWWWWWWWW%d", i % 2 ? "@" : "", i);
  }
  g_irc.user_count = 300 < IRC_MAX_USERS ? 300 : IRC_MAX_USERS;
  log_append(&irc_log, "<DukeNukemForever> anyone up for a round of dukematch on the moon base?");
  EXPECT_EQ(faults_of("IRC lobby"), "");
  // Wrapped lines in this number give the view something to scroll back through.
  for (int i = 0; i < 40; ++i) {
    log_append(&irc_log, "-- a server line long enough to wrap: the quick brown fox jumps over the "
                         "lazy dog near <https://example.org/rules> and on");
  }
  irc_log.scroll_back = 3;
  EXPECT_EQ(faults_of("IRC lobby, scrolled back"), "");
  irc_log.scroll_back = 0;
  // The rooms and users stay filled, so the offline state is checked against full lists.
  g_irc.state = IRC_OFFLINE;
  EXPECT_EQ(faults_of("IRC lobby, offline"), "");
}

TEST_F(ScreenLayout, HostAndJoinFormsWithMissingExecutableAndLongPaths) {
  // The path lies in the test's own new folder, where nothing creates it, so the executable is
  // certain to be missing.
  std::string missing = dir + "/no/such/folder/with/a/long/name/for/the/port/eduke32.exe";
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, missing.c_str());
  text_copy(g_settings.maps_dir, sizeof g_settings.maps_dir,
            "/home/player/games/duke3d/maps/user/downloaded/from/the/lobby/of/last/week");
  // Both options switch together, giving the form once with neither and once with both.
  for (int override_on : {0, 1}) {
    g_settings.override_ip_on = override_on;
    g_settings.room_password_on = override_on;
    g_app.screen = HOST_CFG;
    EXPECT_EQ(faults_of(override_on ? "host form, override" : "host form"), "");
  }
  g_app.screen = JOIN_CFG;
  EXPECT_EQ(faults_of("join form"), "");
  text_copy(g_settings.join_password, sizeof g_settings.join_password, "not-the-one");
  join_form_mark_password();
  EXPECT_EQ(faults_of("join form, password refused"), "");
  focus_drop();
}

TEST_F(ScreenLayout, LobbyAsHostWithEightPlayers) {
  g_app.screen = LOBBY;
  g_lobby.hosting = 1;
  g_lobby.lobby_port = 23513;
  text_copy(g_settings.player_name, sizeof g_settings.player_name, kLongNames[0]);
  text_copy(own_ipv4, sizeof own_ipv4, "192.168.100.200");
  text_copy(own_ipv6, sizeof own_ipv6, "2001:db8:1234:5678:9abc:def0:1234:5678");
  fill_players(0);
  fill_chat();
  text_copy(g_lobby.selected_map, sizeof g_lobby.selected_map, "a_very_long_map_name.map");
  text_copy(g_lobby.game_mode, sizeof g_lobby.game_mode, "Team DukeMatch");
  // The path doubles as the name of the state in a failure message.
  for (const char* exe : {"/games/eduke32", "/games/PRODUKE.EXE"}) {
    text_copy(g_settings.exe_path, sizeof g_settings.exe_path, exe);
    EXPECT_EQ(faults_of(exe), "");
  }
  g_lobby_screen.kick_menu_slot = 3;
  g_lobby_screen.kick_menu_x = 700;
  g_lobby_screen.kick_menu_y = 180;
  EXPECT_EQ(faults_of("host, kick menu"), "");
  // Slots count from 0, so -1 stands for no open menu; otherwise the menu would stay in the
  // tooltip frame.
  g_lobby_screen.kick_menu_slot = -1;
  pointer(400, 560, 0);  // over the map button: its tooltip
  EXPECT_EQ(faults_of("host, map tooltip"), "");
  // Moves off the map button again, so the long map name is checked without the tooltip over it.
  pointer(0, 0, 0);
  // A long map name beside the clear button: the label ends before it.
  text_copy(g_lobby.selected_map, sizeof g_lobby.selected_map, "a_very_long_map_name_indeed.map");
  EXPECT_EQ(faults_of("host, long map"), "");
}

// The chat scrolled back: the marker takes the top row, and no line runs into the
// arguments row under the view, whatever the wrapping of the lines around the cut.
TEST_F(ScreenLayout, LobbyChatScrolledBack) {
  g_app.screen = LOBBY;
  g_lobby.hosting = 1;
  fill_players(0);
  // Every third message wraps and the two after it are short, so the cut can fall next to either
  // kind.
  for (int i = 0; i < 60; ++i) {
    if (i % 3 == 0) {
      chat_log_add("<%s> line %d that is long enough to wrap onto a second and maybe a third row "
                   "of the chat view, with more words after it to be sure", kLongNames[i % 8], i);
    } else {
      chat_log_add("*** event %d ***", i);
    }
  }
  // The neighbouring offsets 0 to 3 move the cut in small steps through that pattern, 7 and 20 go
  // deeper, and 0 is the view without scrolling.
  for (int back : {0, 1, 2, 3, 7, 20}) {
    chat_log.scroll_back = back;
    EXPECT_EQ(faults_of(("scrolled back " + std::to_string(back)).c_str()), "");
  }
  chat_log.scroll_back = 0;
}

TEST_F(ScreenLayout, LobbyAsClientWithReachAndMapProgress) {
  g_app.screen = LOBBY;
  g_lobby.hosting = 0;
  // The same name that fill_players(2) gives the local slot, so the settings and the player table
  // agree on who is playing.
  text_copy(g_settings.player_name, sizeof g_settings.player_name, kLongNames[2]);
  text_copy(g_lobby.last_target, sizeof g_lobby.last_target, "2001:db8:1234:5678:9abc:def0:1234:5678");
  fill_players(2);
  fill_chat();
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    // Mixes both marks in each row, then puts "-" on the diagonal for a player against himself.
    // With eight slots row 0 reads "-yynyyny". The terminator goes to index MAX_PLAYERS, so marks
    // needs one element more than there are players.
    for (int j = 0; j < MAX_PLAYERS; ++j) g_reach.matrix[i].marks[j] = (i + j) % 3 ? 'y' : 'n';
    g_reach.matrix[i].marks[i] = '-';
    g_reach.matrix[i].marks[MAX_PLAYERS] = '\0';
  }
  g_reach.matrix_received = true;
  // A transfer under way at 420 of 1000, or 42 percent, so the progress display is part of both
  // client frames.
  g_map_receive.active = 1;
  g_map_receive.expected = 1000;
  g_map_receive.received = 420;
  for (int locked : {0, 1}) {
    g_lobby.args_locked = locked;
    EXPECT_EQ(faults_of(locked ? "client, locked" : "client"), "");
  }
}

TEST_F(ScreenLayout, ArgumentsEditorAndBitPickerWithLongLabels) {
  g_app.screen = LOBBY;
  g_lobby.hosting = 1;
  fill_players(0);
  // Stops the test if the schema does not load, as frames without its long labels would prove
  // nothing.
  ASSERT_EQ(schema_load(write_schema().c_str()), 1);
  open_args_editor(0);
  EXPECT_EQ(faults_of("editor, shared"), "");
  open_args_editor(1);
  EXPECT_EQ(faults_of("editor, personal"), "");
  // Back from the personal to the shared arguments first, since the bitfield entry is of type
  // "all".
  open_args_editor(0);
  open_bit_picker(2);
  EXPECT_EQ(faults_of("bit picker"), "");
}
