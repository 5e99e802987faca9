// A connection lost without the player asking comes back by itself: growing delays on the
// app clock, the channels rejoined, a hosted room announced again; a silent server is
// noticed by a PING of ours. RECONN starts over, DISC and leaving the screen stop it.
#include <string>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/status_line.h"
#include "irc/chat_commands.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
// Frames until the session has planned its next attempt (after a failed one, say).
bool planned() {
  return pump_irc_until([] { return g_irc.socket == NET_NO_SOCKET && irc_reconnect_seconds_left() > 0; });
}
}  // namespace

class IrcReconnect : public ScriptedIrc {
 protected:
  void SetUp() override {
    ScriptedIrc::SetUp();
    g_app.screen = IRC_LOBBY;
  }
};

TEST_F(IrcReconnect, LostConnectionComesBackInAllChannelsWithTheRoom) {
  ASSERT_TRUE(bring_in_channel());
  irc_type("/join #clanwar");
  ASSERT_TRUE(feed(":Duke!u@h JOIN :#clanwar"));
  g_lobby.hosting = 1;
  g_app.return_to_irc = 1;
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.7");
  ASSERT_TRUE(client.wait_containing("PRIVMSG #duke3d-rooms :!ROOM 203.0.113.7"));

  client.peer.close();
  ASSERT_TRUE(planned()) << irc_log_text();
  EXPECT_TRUE(irc_log_has("!! disconnected from IRC: the server closed the connection"));
  EXPECT_TRUE(irc_log_has("-- reconnecting in 5 s (attempt 1) --"));
  EXPECT_STREQ(g_status_line, "IRC: OFFLINE, reconnecting in 5 s (attempt 1)");
  EXPECT_EQ(irc_header_state_text(), "OFFLINE, RECONNECTING IN 5s");
  clock_advance_fake(2000);
  irc_poll();
  EXPECT_STREQ(g_status_line, "IRC: OFFLINE, reconnecting in 3 s (attempt 1)");
  EXPECT_EQ(irc_header_state_text(), "OFFLINE, RECONNECTING IN 3s");
  clock_advance_fake(2999);
  irc_poll();
  EXPECT_EQ(g_irc.state, IRC_OFFLINE);

  clock_advance_fake(1);
  irc_poll();
  EXPECT_TRUE(irc_log_has("-- reconnect attempt 1 --"));
  ASSERT_TRUE(pump_irc_until([] { return g_irc.socket != NET_NO_SOCKET; }));
  client = PeerLines();
  client.peer = server.accept();
  ASSERT_TRUE(client.wait_prefix("USER ")) << irc_log_text();
  ASSERT_TRUE(feed(":irc.test 001 Duke :Welcome"));
  EXPECT_TRUE(client.has("JOIN #TalvexLauncher,#TalvexLauncher-2,#duke3d-rooms,#clanwar"));
  for (const char* channel : {"#TalvexLauncher", "#TalvexLauncher-2", "#duke3d-rooms", "#clanwar"}) {
    ASSERT_TRUE(feed(std::string(":Duke!u@h JOIN :") + channel));
  }
  EXPECT_TRUE(client.wait_containing("PRIVMSG #TalvexLauncher :!ROOM 203.0.113.7"));
  EXPECT_TRUE(client.wait_containing("PRIVMSG #duke3d-rooms :!ROOM 203.0.113.7"));
  EXPECT_EQ(irc_reconnect_seconds_left(), -1);
  EXPECT_EQ(irc_header_state_text(), "IN #clanwar");  // the channel viewed before the loss
}

TEST_F(IrcReconnect, DelaysGrowToTwoMinutesAndReconnResetsThem) {
  ASSERT_TRUE(bring_in_channel());
  server.close();  // every attempt from here on is refused
  client.peer.close();
  ASSERT_TRUE(planned());
  for (int seconds : {10, 20, 40, 80, 120, 120}) {
    clock_advance_fake(static_cast<uint32_t>(irc_reconnect_seconds_left()) * 1000);
    irc_poll();
    ASSERT_TRUE(planned()) << irc_log_text();
    EXPECT_EQ(irc_reconnect_seconds_left(), seconds) << irc_log_text();
  }
  EXPECT_TRUE(irc_log_has("-- reconnecting in 120 s (attempt 7) --"));
  irc_connect();  // RECONN: at once, and the delays start over
  ASSERT_TRUE(planned());
  EXPECT_EQ(irc_reconnect_seconds_left(), 5);
  EXPECT_TRUE(irc_log_has("-- reconnecting in 5 s (attempt 1) --"));
}

TEST_F(IrcReconnect, DiscAndLeavingTheScreenStopIt) {
  ASSERT_TRUE(bring_in_channel());
  client.peer.close();
  ASSERT_TRUE(planned());
  irc_disconnect();  // DISC
  EXPECT_EQ(irc_reconnect_seconds_left(), -1);
  clock_advance_fake(10000);
  irc_poll();
  EXPECT_FALSE(irc_log_has("-- reconnect attempt"));

  log_clear(&irc_log);
  server.close();
  ASSERT_TRUE(bring_in_channel());
  g_app.screen = MENU;  // neither the IRC lobby nor a room hosted from it is open
  client.peer.close();
  ASSERT_TRUE(pump_irc_until([] { return g_irc.state == IRC_OFFLINE; }));
  EXPECT_EQ(irc_reconnect_seconds_left(), -1);
  EXPECT_STREQ(g_status_line, "IRC: disconnected");
}

TEST_F(IrcReconnect, SilentServerGetsAPingThenCountsAsLost) {
  ASSERT_TRUE(bring_in_channel());
  client.lines.clear();
  clock_advance_fake(119999);
  irc_poll();
  client.collect(20);
  EXPECT_FALSE(client.has("PING :talvex"));
  clock_advance_fake(1);
  irc_poll();
  ASSERT_TRUE(client.wait_prefix("PING :talvex"));
  clock_advance_fake(239999);
  irc_poll();
  EXPECT_EQ(g_irc.state, IRC_IN_CHANNEL);
  clock_advance_fake(1);
  irc_poll();
  EXPECT_EQ(g_irc.socket, NET_NO_SOCKET);
  EXPECT_TRUE(irc_log_has("!! disconnected from IRC: no reply from the server (ping timeout)"));
  EXPECT_EQ(irc_reconnect_seconds_left(), 5);
}

TEST_F(IrcReconnect, AnyServerLineKeepsTheLinkAlive) {
  ASSERT_TRUE(bring_in_channel());
  clock_advance_fake(120000);
  irc_poll();
  ASSERT_TRUE(client.wait_prefix("PING :talvex"));
  ASSERT_TRUE(feed(":irc.test PONG irc.test :talvex"));
  clock_advance_fake(300000 - 1);
  irc_poll();
  EXPECT_EQ(g_irc.state, IRC_IN_CHANNEL);
}

// A server that welcomes and drops soon after: the delays keep growing; only a session
// that stayed up for a minute starts them over.
TEST_F(IrcReconnect, OnlyASessionUpForAMinuteStartsTheDelaysOver) {
  ASSERT_TRUE(bring_in_channel());
  const struct {
    uint32_t up_ms;
    int next_delay_s;
  } cases[] = {{0, 5}, {59999, 10}, {1000, 20}, {60000, 5}, {0, 10}};
  for (const auto& c : cases) {
    clock_advance_fake(c.up_ms);
    client.peer.close();
    ASSERT_TRUE(planned()) << irc_log_text();
    EXPECT_EQ(irc_reconnect_seconds_left(), c.next_delay_s) << "up for " << c.up_ms << " ms";
    clock_advance_fake(static_cast<uint32_t>(irc_reconnect_seconds_left()) * 1000);
    irc_poll();
    ASSERT_TRUE(pump_irc_until([] { return g_irc.socket != NET_NO_SOCKET; }));
    client = PeerLines();
    client.peer = server.accept();
    ASSERT_TRUE(client.wait_prefix("USER ")) << irc_log_text();
    ASSERT_TRUE(feed(":irc.test 001 Duke :Welcome"));
  }
}
