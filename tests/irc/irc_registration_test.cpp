// Registration against a scripted server: the CAP dialogue, the welcome, the timers that
// guard a silent server, ERROR and nick collisions.
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "platform/clock.h"

namespace {
// The dash as its three UTF-8 bytes, so the expected texts do not depend on how this source is
// encoded.
const char* const kMdash = "\xE2\x80\x94";
}

// One whole registration in order: cap_state goes from 1 (CAP LS sent) to 2 (CAP END sent) to 3
// (welcomed), while state goes from registering to welcomed to in channel.
TEST_F(ScriptedIrc, RegistersAndJoinsTheThreeLobbies) {
  ASSERT_TRUE(connect_session()) << irc_log_text();
  ASSERT_GE(client.lines.size(), 3u);
  EXPECT_EQ(client.lines[0], "CAP LS 302");
  EXPECT_EQ(client.lines[1], "NICK Duke");
  EXPECT_EQ(client.lines[2], "USER Duke 0 * :Talvex Launcher User");
  EXPECT_EQ(g_irc.state, IRC_REGISTERING);
  EXPECT_EQ(g_irc.cap_state, 1);
  // The text between these two pieces, where the port stands, is left unchecked. "(1/1)" is the
  // first of one address to try.
  EXPECT_TRUE(irc_log_has("-- trying 127.0.0.1:"));
  EXPECT_TRUE(irc_log_has("[v4] (1/1) --"));

  ASSERT_TRUE(feed(":irc.test CAP * LS :multi-prefix"));
  EXPECT_TRUE(client.has("CAP END"));
  EXPECT_EQ(g_irc.cap_state, 2);
  // Before the welcome, a line such as this CAP reply is logged raw behind "<<".
  EXPECT_TRUE(irc_log_has("<< :irc.test CAP * LS :multi-prefix"));

  ASSERT_TRUE(feed(":irc.test 001 Duke :Welcome"));
  EXPECT_EQ(g_irc.state, IRC_WELCOMED);
  EXPECT_EQ(g_irc.cap_state, 3);
  EXPECT_TRUE(irc_log_has("*** registered with 127.0.0.1 ***"));
  // Server lines with a text show it once, never also as the raw trace.
  ASSERT_TRUE(feed(":irc.test 372 Duke :- <https://example.org/rules> read them"));
  ASSERT_TRUE(feed(":irc.test NOTICE Duke :*** Looking up your hostname"));
  // In the second text the first dashes are the log's own mark and the single dash after them
  // belongs to the server's text. The count catches the shown line appearing twice; the "<<"
  // checks below catch a raw copy.
  for (const char* text : {"-- Welcome", "-- - <https://example.org/rules> read them",
                           "-- *** Looking up your hostname"}) {
    EXPECT_EQ(irc_log_count(text), 1) << text;
  }
  EXPECT_FALSE(irc_log_has("<< :irc.test 001"));
  EXPECT_FALSE(irc_log_has("<< :irc.test 372"));
  EXPECT_FALSE(irc_log_has("<< :irc.test NOTICE"));
  EXPECT_STREQ(g_status_line, "IRC: JOINING 3 lobby channels...");
  EXPECT_TRUE(client.has("JOIN #TalvexLauncher,#TalvexLauncher-2,#duke3d-rooms"));

  ASSERT_TRUE(feed(":Duke!u@h JOIN :#TalvexLauncher"));
  EXPECT_FALSE(irc_log_has("<< :Duke!u@h JOIN"));  // shown as "*** you joined" alone
  // One JOIN echo is enough to be in a channel, although two lobbies have not answered yet.
  EXPECT_EQ(g_irc.state, IRC_IN_CHANNEL);
  EXPECT_STREQ(g_status_line, "IRC: IN #TalvexLauncher");
  EXPECT_TRUE(irc_log_has("*** you joined #TalvexLauncher ***"));
  EXPECT_FALSE(client.has("NAMES #TalvexLauncher"));  // the JOIN's reply lists the names
  ASSERT_TRUE(feed(":Duke!u@h JOIN :#TalvexLauncher-2"));
  ASSERT_TRUE(feed(":Duke!u@h JOIN :#duke3d-rooms"));
  EXPECT_TRUE(irc_log_has("-- (lobby #TalvexLauncher-2 OK) --"));
  EXPECT_TRUE(irc_log_has("-- (lobby #duke3d-rooms OK) --"));
  for (int joined : g_irc.lobby_joined) EXPECT_EQ(joined, 1);
  // In a channel, the raw trace of the dialogue stops.
  ASSERT_TRUE(feed(":irc.test NOTICE Duke :hello there"));
  EXPECT_TRUE(irc_log_has("-- hello there"));
  EXPECT_FALSE(irc_log_has("<< :irc.test NOTICE"));
}

// The wait runs on the fake clock: 1999 ms must send nothing, and one more millisecond reaches the
// 2000 ms limit. The count of 1 also rules out a second CAP END.
TEST_F(ScriptedIrc, ServerWithoutCapGetsCapEndAfterTwoSeconds) {
  ASSERT_TRUE(connect_session());
  clock_advance_fake(1999);
  irc_poll();
  client.collect(20);
  EXPECT_FALSE(client.has("CAP END"));
  clock_advance_fake(1);
  irc_poll();
  client.collect(50);
  EXPECT_EQ(client.count("CAP END"), 1);
  EXPECT_TRUE(irc_log_has("-- no CAP reply, sent CAP END (server is non-IRCv3) --"));
  // A server that rejects CAP as unknown leaves no trace beyond the raw registration trace.
  ASSERT_TRUE(feed(":irc.test 421 Duke CAP :Unknown command"));
  EXPECT_FALSE(irc_log_has("-- Unknown command"));
  // The welcome is accepted although the server never answered CAP LS.
  ASSERT_TRUE(feed(":irc.test 001 Duke :Welcome"));
  EXPECT_EQ(g_irc.state, IRC_WELCOMED);
}

TEST_F(ScriptedIrc, SilentServerGetsWaitingLinesThenTimesOut) {
  ASSERT_TRUE(connect_session());
  // Steps of one second with a poll after each let every notice fall due at its own time. A single
  // jump of 90 s would not show that they come 15 s apart.
  for (int second = 1; second <= 90; ++second) {
    clock_advance_fake(1000);
    irc_poll();
  }
  // At exactly 90 s the session still waits; the timeout comes with the next second, further down.
  EXPECT_EQ(g_irc.state, IRC_REGISTERING);
  // The lines name the server itself, never a network it may not belong to.
  EXPECT_TRUE(irc_log_has("-- waiting for the welcome from 127.0.0.1 (15s, ident lookup may be slow) --"));
  EXPECT_TRUE(irc_log_has("-- waiting for the welcome from 127.0.0.1 (45s, ident lookup may be slow) --"));
  // The short notice comes at 15, 30 and 45 s. From 60 s on the longer text takes its place.
  EXPECT_EQ(irc_log_count("-- waiting for the welcome from 127.0.0.1"), 3);
  EXPECT_TRUE(irc_log_has(std::string("-- still waiting (60s) ") + kMdash +
                          " 127.0.0.1 may be slow to look up your ident,"));
  EXPECT_EQ(irc_log_count("-- still waiting ("), 3);  // 60, 75 and 90 s
  EXPECT_EQ(irc_log_count("-- if it doesn't connect soon try another server or preset."), 3);
  EXPECT_FALSE(irc_log_has("DALnet"));

  // This is second 91, past the limit, though the message speaks of 90s.
  clock_advance_fake(1000);
  irc_poll();
  EXPECT_EQ(g_irc.state, IRC_OFFLINE);
  EXPECT_EQ(g_irc.socket, NET_NO_SOCKET);
  EXPECT_TRUE(irc_log_has(std::string("!! no welcome (001) from 127.0.0.1 after 90s ") + kMdash +
                          " server seems unresponsive."));
  EXPECT_FALSE(irc_log_has("DALnet"));
  EXPECT_EQ(std::string(g_status_line), std::string("IRC TIMEOUT ") + kMdash + " no welcome from 127.0.0.1");
  // Still registering: the session leaves without a QUIT.
  EXPECT_TRUE(client.peer.wait_closed());
  EXPECT_FALSE(client.has_prefix("QUIT"));
}

// Being in a channel, the session answers the server's ERROR with a QUIT before it closes, unlike
// one that is still registering. The room list is then empty and chat points at the first lobby
// again.
TEST_F(ScriptedIrc, ServerErrorDisconnectsWithQuitWhenInChannel) {
  ASSERT_TRUE(bring_in_channel());
  ASSERT_TRUE(client.send("ERROR :Closing Link: Duke (bye)"));
  ASSERT_TRUE(pump_irc_until([] { return g_irc.state == IRC_OFFLINE; }));
  EXPECT_TRUE(irc_log_has("!! IRC ERROR: Closing Link: Duke (bye)"));
  client.collect(100);
  EXPECT_TRUE(client.has("QUIT :leaving"));
  EXPECT_EQ(g_irc.room_count, 0);
  EXPECT_STREQ(g_irc.chat_channel, "#TalvexLauncher");
}

// Here the server closes without an ERROR line, so the closed socket is the sole sign that the
// link is gone.
TEST_F(ScriptedIrc, LostConnectionIsReported) {
  ASSERT_TRUE(bring_in_channel());
  client.peer.close();
  ASSERT_TRUE(pump_irc_until([] { return g_irc.state == IRC_OFFLINE; }));
  EXPECT_TRUE(irc_log_has("!! disconnected from IRC"));
}

TEST_F(ScriptedIrc, RefusedNickChangeAfterRegistrationKeepsTheNick) {
  ASSERT_TRUE(bring_in_channel());
  // The NICK sent while registering is still among the collected lines and would trip the
  // has_prefix check below.
  client.lines.clear();
  // During registration a 433 makes the session try another nick. After it, the refusal is just
  // shown and both the saved nick and the channel state stay as they were.
  ASSERT_TRUE(feed(":irc.test 433 Duke Bob :Nickname already in use"));
  EXPECT_STREQ(g_settings.irc_nick, "Duke");
  EXPECT_FALSE(client.has_prefix("NICK"));
  EXPECT_TRUE(irc_log_has("-- Nickname already in use"));
  EXPECT_EQ(g_irc.state, IRC_IN_CHANNEL);
}

TEST_F(ScriptedIrc, JoinRefusalsSayWhichChannelAndWhy) {
  ASSERT_TRUE(bring_in_channel());
  ASSERT_TRUE(feed(":irc.test 474 Duke #duke3d-rooms :Cannot join channel (+b) -- banned"));
  // #games is not a lobby, so the same numeric gives a plain "--" line instead of the "!! lobby"
  // one.
  ASSERT_TRUE(feed(":irc.test 474 Duke #games :Cannot join channel (+b) -- games"));
  ASSERT_TRUE(feed(":irc.test 421 Duke FOO :Unknown command"));
  EXPECT_TRUE(irc_log_has("!! lobby #duke3d-rooms refused the join (474): Cannot join channel (+b) -- banned"));
  // Index 2 is #duke3d-rooms, the third name in the JOIN line; the flags follow that order.
  EXPECT_EQ(g_irc.lobby_refused[2], 1);
  EXPECT_TRUE(irc_log_has("-- Cannot join channel (+b) -- games"));
  EXPECT_TRUE(irc_log_has("-- Unknown command"));
}

// connect_session leaves the session registering, so disconnecting now closes the socket without a
// word to the server.
TEST_F(ScriptedIrc, DisconnectWhileRegisteringSendsNoQuit) {
  ASSERT_TRUE(connect_session());
  irc_disconnect();
  EXPECT_TRUE(client.peer.wait_closed());
  EXPECT_FALSE(client.has_prefix("QUIT"));
}

// The same path to a joined channel over IPv6. The log writes the address without brackets, so
// "::1:" is the address and the colon before the port.
TEST_F(ScriptedIrc, WorksOverIpv6Loopback) {
  ASSERT_TRUE(bring_in_channel("::1")) << irc_log_text();
  EXPECT_TRUE(irc_log_has("-- trying ::1:"));
  EXPECT_TRUE(irc_log_has("[v6] (1/1) --"));
}
