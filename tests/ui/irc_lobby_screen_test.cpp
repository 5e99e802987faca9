// The IRC lobby screen in this process: rooms posted by plain IRC clients on a real ngircd
// appear in the rooms panel, with the lock, the IPv6-only address form, scrolling, and the
// join form filled by a click; the buttons and the copy actions.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "window/app_window.h"
#include "irc/irc_fixture.h"
#include "irc/irc_ops.h"
#include "irc/irc_session.h"
#include "irc/ngircd_server.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "platform/text_copy.h"
#include "ui/chat_inputs.h"
#include "ui/room_rows.h"
#include "ui/screens/irc_lobby_screen.h"
#include "ui/ui_fixture.h"

namespace {
// The IRC test ground (settings, clock, clean session) inside a drawing test.
struct IrcGround : IrcTest {
  void up() { IrcTest::SetUp(); }
  void down() { IrcTest::TearDown(); }
  void TestBody() override {}
};

RoomEntry room(const char* nick, const char* ipv4, const char* ipv6, int port, int locked) {
  RoomEntry r = {};
  text_copy(r.nick, sizeof r.nick, nick);
  text_copy(r.ipv4, sizeof r.ipv4, ipv4);
  text_copy(r.ipv6, sizeof r.ipv6, ipv6);
  r.port = port;
  r.locked = locked;
  text_copy(r.label, sizeof r.label, "?");
  text_copy(r.mode, sizeof r.mode, "-");
  return r;
}

void wheel_at(int x, int y, int steps) {
  SDL_Event motion = {};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = x;
  motion.motion.y = y;
  SDL_PushEvent(&motion);
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = steps < 0 ? 1 : -1;  // a negative step count scrolls up
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
  }
  events_drain();
}
}  // namespace

TEST(RoomRows, ScrollClampAndThumb) {
  struct Case {
    int count, offset, clamped;
    bool thumb;
    int top, height;
  } cases[] = {
      {0, 3, 0, false, 0, 0},   {5, 1, 0, false, 0, 0},     {7, -4, 0, true, 0, 178},
      {7, 9, 2, true, 72, 178}, {7, 1, 1, true, 36, 178},   {64, 59, 59, true, 231, 19},
      {6, 1, 1, true, 42, 208},
  };
  for (const Case& c : cases) {
    int clamped = rooms_scroll_clamp(c.offset, c.count);
    EXPECT_EQ(clamped, c.clamped) << c.count << " rooms, offset " << c.offset;
    int top = -1, height = -1;
    ASSERT_EQ(rooms_thumb(c.count, clamped, &top, &height), c.thumb) << c.count;
    if (c.thumb) {
      EXPECT_EQ(top, c.top) << c.count << "/" << clamped;
      EXPECT_EQ(height, c.height) << c.count;
    }
  }
}

TEST(RoomRows, LinesOfARow) {
  char text[160];
  RoomEntry locked = room("Ann", "203.0.113.1", "-", 23514, 1);
  room_first_line(locked, "Duke", text, sizeof text);
  EXPECT_STREQ(text, "Ann           [LOCK] ");
  room_first_line(locked, "aNN", text, sizeof text);
  EXPECT_STREQ(text, "Ann           [LOCK] (YOU)");
  RoomEntry open = room("Bob", "203.0.113.2", "2001:db8::2", 23600, 0);
  room_first_line(open, "Duke", text, sizeof text);
  EXPECT_STREQ(text, "Bob                  ");
  room_address_line(open, text, sizeof text);
  EXPECT_STREQ(text, "v4 203.0.113.2:23600");
  RoomEntry v6 = room("Cy", "-", "2001:db8:1234:5678:9abc:def0:1234:5678", 23601, 0);
  room_address_line(v6, text, sizeof text);
  EXPECT_STREQ(text, "v6 [2001:db8:1234:5678:9]:23601");
  RoomEntry none = room("Dee", "-", "-", 23602, 0);
  room_address_line(none, text, sizeof text);
  EXPECT_STREQ(text, "no usable address");
  EXPECT_FALSE(room_label_shown(none));
  EXPECT_FALSE(room_mode_shown(none));
}

TEST(IrcLobbyHeader, StateWords) {
  EXPECT_STREQ(irc_state_word(IRC_CONNECTING), "OFFLINE");
  EXPECT_STREQ(irc_state_word(IRC_OFFLINE), "OFFLINE");
  EXPECT_STREQ(irc_state_word(IRC_REGISTERING), "CONNECTING...");
  EXPECT_STREQ(irc_state_word(IRC_WELCOMED), "REGISTERED");
  EXPECT_STREQ(irc_state_word(IRC_IN_CHANNEL), "IN #TalvexLauncher");
}

class IrcLobbyScreen : public UiFixture {
 protected:
  IrcGround irc;

  void SetUp() override {
    UiFixture::SetUp();
    irc.up();
    irc_lobby_rooms_scroll_reset();
    g_irc_chat_input[0] = '\0';
    g_app.screen = IRC_LOBBY;
  }
  void TearDown() override {
    irc.down();
    UiFixture::TearDown();
  }
  // One frame of the screen with the pointer at (x, y).
  void frame(int x, int y, int clicked) {
    pointer(x, y, clicked);
    clear(theme_current().background);
    draw_irc_lobby_screen();
    g_app.clicked = 0;
  }
  void click(int x, int y) { frame(x, y, 1); }
};

TEST_F(IrcLobbyScreen, ButtonsLeaveForTheirScreens) {
  struct Case {
    int x;
    Screen screen;
    int hosting, return_to_irc;
  } cases[] = {{90, HOST_CFG, 1, 1}, {240, JOIN_CFG, 0, 1}, {370, MENU, 0, 0}};
  for (const Case& c : cases) {
    g_app.screen = IRC_LOBBY;
    g_app.return_to_irc = 0;
    g_lobby.hosting = c.hosting ? 0 : 1;
    click(c.x, 568);
    EXPECT_EQ(g_app.screen, c.screen) << c.x;
    EXPECT_EQ(g_app.return_to_irc, c.return_to_irc) << c.x;
    if (c.screen != MENU) {
      EXPECT_EQ(g_lobby.hosting, c.hosting) << c.x;
    }
  }
}

TEST_F(IrcLobbyScreen, CopyButtonsTakeTheRightAddress) {
  g_irc.state = IRC_IN_CHANNEL;  // the chat input is filled only in a channel
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.5");
  text_copy(own_ipv6, sizeof own_ipv6, "2a00:1450::5");
  g_lobby.hosting = 1;
  click(620, 568);
  EXPECT_STREQ(g_status_line, "COPIED YOUR IPv4: 203.0.113.5:23514");
  EXPECT_STREQ(g_irc_chat_input, "my IPv4: 203.0.113.5 (port 23514)");
  click(740, 568);
  EXPECT_STREQ(g_status_line, "COPIED YOUR IPv6: 2a00:1450::5");
  EXPECT_STREQ(g_irc_chat_input, "my IPv6: 2a00:1450::5 (port 23514)");

  // Not hosting: the address of an earlier lobby is stale, this machine's own is taken.
  g_lobby.hosting = 0;
  g_irc_chat_input[0] = '\0';
  char local[22];
  detect_local_ipv4(local);
  click(620, 568);
  if (is_valid_ipv4(local)) {
    EXPECT_EQ(std::string(g_status_line), "COPIED YOUR IPv4: " + std::string(local) + ":23514");
  } else {
    EXPECT_STREQ(g_status_line, "could not detect a valid IPv4 on this PC");
    EXPECT_STREQ(g_irc_chat_input, "");
  }
  char local6[65];
  detect_local_ipv6(local6);
  click(740, 568);
  if (local6[0] && (is_global_ipv6(local6) || is_usable_ipv6(local6))) {
    EXPECT_EQ(std::string(g_status_line), "COPIED YOUR IPv6: " + std::string(local6));
  } else {
    EXPECT_STREQ(g_status_line, "no IPv6 detected on this PC (only IPv4)");
  }
}

// Seven plain IRC clients on a real server each announce a room, as other launchers would.
class IrcLobbyRooms : public IrcLobbyScreen {
 protected:
  NgircdServer ngircd;
  std::vector<std::unique_ptr<PeerLines>> hosts;

  void SetUp() override {
    IrcLobbyScreen::SetUp();
    if (!NgircdServer::available()) GTEST_SKIP() << "ngircd is not installed (package ngircd)";
    ASSERT_TRUE(ngircd.start()) << "ngircd did not start";
    set_irc_server("127.0.0.1", ngircd.port());
    irc_connect();
    ASSERT_TRUE(pump_irc_until([] { return g_irc.state == IRC_IN_CHANNEL && g_irc.lobby_joined[2]; }))
        << irc_log_text();
  }

  void announce(const std::string& nick, const std::string& fields) {
    hosts.push_back(std::make_unique<PeerLines>());
    ASSERT_TRUE(irc_peer_join(hosts.back().get(), "127.0.0.1", ngircd.port(), nick, "#duke3d-rooms"));
    hosts.back()->send("PRIVMSG #duke3d-rooms :!ROOM " + fields);
  }
};

TEST_F(IrcLobbyRooms, LockIpv6OnlyRoomScrollAndChoice) {
  announce("Locked", "203.0.113.1 - 23514 1 Big_Game Team_Dukematch");
  announce("SixOnly", "- 2001:db8:1234:5678:9abc:def0:1234:5678 23600 0 duke3d_w32.exe -");
  for (int i = 3; i <= 7; ++i) {
    announce("Host" + std::to_string(i), "203.0.113." + std::to_string(i) + " - 2351" +
                                             std::to_string(i) + " 0 x -");
  }
  ASSERT_TRUE(pump_irc_until([] { return g_irc.room_count == 7; })) << g_irc.room_count;
  int locked = room_find("Locked"), six = room_find("SixOnly");
  ASSERT_EQ(locked, 0);
  ASSERT_EQ(six, 1);
  char text[160];
  room_first_line(g_irc.rooms[locked], g_settings.irc_nick, text, sizeof text);
  EXPECT_NE(std::string(text).find("[LOCK]"), std::string::npos) << text;
  EXPECT_STREQ(g_irc.rooms[locked].mode, "Team Dukematch");
  room_address_line(g_irc.rooms[six], text, sizeof text);
  EXPECT_STREQ(text, "v6 [2001:db8:1234:5678:9]:23600");

  // The second row (top 132): a dim "v4" beside a live "v6".
  frame(10, 10, 0);
  const Theme& t = theme_current();
  EXPECT_EQ(pixel(802, 140), t.dim);
  EXPECT_EQ(pixel(836, 140), t.accent);
  EXPECT_EQ(pixel(802, 96), t.accent);  // the first room has an IPv4 address

  // The dead "v4" ignores the click; the row selects IPv6 over a form set to IPv4.
  click(815, 150);
  EXPECT_EQ(g_app.screen, IRC_LOBBY);
  g_settings.join_family = 4;
  text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, "198.51.100.1");
  click(650, 150);
  EXPECT_EQ(g_app.screen, JOIN_CFG);
  EXPECT_EQ(g_settings.join_family, 6);
  EXPECT_STREQ(g_settings.join_ipv6, "2001:db8:1234:5678:9abc:def0:1234:5678");
  EXPECT_STREQ(g_settings.join_lobby_port, "23600");
  EXPECT_EQ(g_app.return_to_irc, 1);
  EXPECT_EQ(g_lobby.hosting, 0);
  EXPECT_STREQ(g_status_line, "ROOM SELECTED: SixOnly (fill password if needed, then CONNECT)");

  // The wheel over the rooms panel scrolls; the offset stops at 7 - 5 and the thumb
  // (178 high) sits at the bottom of the track.
  g_app.screen = IRC_LOBBY;
  wheel_at(700, 200, 6);
  frame(10, 10, 0);
  EXPECT_EQ(irc_lobby_rooms_scroll(), 2);
  EXPECT_EQ(pixel(878, 100), (Rgb{4, 8, 4}));
  EXPECT_EQ(pixel(878, 200), t.accent);
  EXPECT_EQ(pixel(878, 336), t.accent);
  wheel_at(700, 200, -9);
  frame(10, 10, 0);
  EXPECT_EQ(irc_lobby_rooms_scroll(), 0);
  EXPECT_EQ(pixel(878, 100), t.accent);

  // The "v4" button of the locked room.
  click(815, 105);
  EXPECT_EQ(g_app.screen, JOIN_CFG);
  EXPECT_EQ(g_settings.join_family, 4);
  EXPECT_STREQ(g_settings.join_ipv4, "203.0.113.1");
  EXPECT_STREQ(g_settings.join_lobby_port, "23514");
  EXPECT_STREQ(g_status_line,
               "JOIN Locked via IPv4 203.0.113.1:23514  (type password if needed, then CONNECT)");

  // The own room joins the list marked as such; a withdrawal removes a room.
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.50");
  room_announce();
  int own = room_find(g_settings.irc_nick);
  ASSERT_GE(own, 0);
  room_first_line(g_irc.rooms[own], g_settings.irc_nick, text, sizeof text);
  EXPECT_NE(std::string(text).find("(YOU)"), std::string::npos) << text;
  hosts[0]->send("PRIVMSG #duke3d-rooms :!ROOMOFF");
  ASSERT_TRUE(pump_irc_until([] { return room_find("Locked") < 0; }));

  // DISC ends the connection and forgets the way back; RECONN would start it again.
  g_app.screen = IRC_LOBBY;
  g_app.return_to_irc = 1;
  click(500, 568);
  EXPECT_EQ(g_irc.socket, NET_NO_SOCKET);
  EXPECT_EQ(g_app.return_to_irc, 0);
  EXPECT_STREQ(g_status_line, "IRC DISCONNECTED");
  EXPECT_EQ(g_irc.room_count, 0);
}
