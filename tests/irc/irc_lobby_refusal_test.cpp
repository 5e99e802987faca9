// Lobby channels that refuse the join: chat moves to the first one that took us in, the
// log says which refused and why, and the header counts them as missing.
#include <string>

#include "app/message_log.h"
#include "app/status_line.h"
#include "irc/chat_commands.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "platform/text_copy.h"

namespace {
// Takes the session past CAP and the 001 welcome. The sync after each line lets the session act on
// it before the next one goes out, and the chain stops with false at the first step that fails.
bool registered(PeerLines* client) {
  return client->send(":irc.test CAP * LS :multi-prefix") && client->sync() &&
         client->send(":irc.test 001 Duke :Welcome") && client->sync();
}
}  // namespace

// The three lobbies go out as one comma-separated JOIN once the welcome is in. Their order here is
// also the order in which chat prefers them.
TEST_F(ScriptedIrc, JoinsTheLobbyChannelsInOneLine) {
  ASSERT_TRUE(connect_session());
  ASSERT_TRUE(registered(&client));
  EXPECT_TRUE(client.has("JOIN #TalvexLauncher,#TalvexLauncher-2,#duke3d-rooms"));
}

TEST_F(ScriptedIrc, RefusedFirstLobbyMovesChatToTheSecond) {
  struct Case {
    const char* numeric;
    const char* reason;
  } cases[] = {{"471", "Cannot join channel (+l)"}, {"473", "Cannot join channel (+i)"},
               {"474", "Cannot join channel (+b)"}, {"475", "Cannot join channel (+k)"},
               {"477", "You need a registered nick to join that channel"}};
  // Five sessions run inside one fixture, so each round first drops the old connection, empties
  // the log and closes the server. Lines left from the previous numeric can then not satisfy this
  // round's checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numeric);
    irc_disconnect();
    log_clear(&irc_log);
    server.close();
    ASSERT_TRUE(connect_session());
    ASSERT_TRUE(registered(&client));
    ASSERT_TRUE(feed(std::string(":irc.test ") + c.numeric + " Duke #TalvexLauncher :" + c.reason));
    ASSERT_TRUE(feed(":Duke!u@h JOIN :#TalvexLauncher-2"));
    // A second lobby joining must not move chat again: it stays in #TalvexLauncher-2, the first
    // that let us in.
    ASSERT_TRUE(feed(":Duke!u@h JOIN :#duke3d-rooms"));
    EXPECT_TRUE(irc_log_has(std::string("!! lobby #TalvexLauncher refused the join (") + c.numeric + "): " + c.reason))
        << irc_log_text();
    EXPECT_STREQ(g_irc.chat_channel, "#TalvexLauncher-2");
    EXPECT_EQ(irc_header_title_text(), "// IRC #TalvexLauncher-2  [lobbies: 2/3, 1 refused]");
    EXPECT_EQ(irc_header_state_text(), "IN #TalvexLauncher-2");
    // Drops the registration dialogue, so the checks below see just what the typed text sent. The
    // space and colon after the channel name keep "#TalvexLauncher-2" from matching the last
    // check.
    client.lines.clear();
    irc_type("hello there");
    ASSERT_TRUE(client.sync());
    EXPECT_TRUE(client.has("PRIVMSG #TalvexLauncher-2 :hello there"));
    EXPECT_FALSE(client.has_containing("PRIVMSG #TalvexLauncher :"));
  }
}

TEST_F(ScriptedIrc, EveryLobbyRefusedIsSaidInStatusAndHeader) {
  ASSERT_TRUE(connect_session());
  ASSERT_TRUE(registered(&client));
  ASSERT_TRUE(feed(":irc.test 474 Duke #TalvexLauncher :Cannot join channel (+b)"));
  ASSERT_TRUE(feed(":irc.test 473 Duke #TalvexLauncher-2 :Cannot join channel (+i)"));
  ASSERT_TRUE(feed(":irc.test 477 Duke #duke3d-rooms :Cannot join channel (+r)"));
  EXPECT_STREQ(g_status_line, "IRC: every lobby channel refused the join (see the IRC log)");
  // With no lobby joined, the title still names the first one, while the state text says that no
  // channel is open.
  EXPECT_EQ(irc_header_title_text(), "// IRC #TalvexLauncher  [lobbies: 0/3, 3 refused]");
  EXPECT_EQ(irc_header_state_text(), "REGISTERED, NO LOBBY CHANNEL");
  EXPECT_EQ(irc_log_count("refused the join"), 3);
}

TEST_F(ScriptedIrc, RefusedJoinedChannelSendsChatBackToTheLobby) {
  ASSERT_TRUE(bring_in_channel());
  // A channel outside the lobbies is kept as an extra. Its refusal is logged as a plain "--" line,
  // takes the entry out again (extra_count back to 0) and returns chat to the first lobby.
  irc_type("/join #private");
  ASSERT_TRUE(feed(":irc.test 473 Duke #private :Cannot join channel (+i)"));
  EXPECT_TRUE(irc_log_has("-- Cannot join channel (+i)"));
  EXPECT_STREQ(g_irc.chat_channel, "#TalvexLauncher");
  EXPECT_EQ(g_irc.extra_count, 0);
}
