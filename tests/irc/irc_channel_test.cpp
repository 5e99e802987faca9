// What the server reports about channels: members, chat, private messages, rooms, kicks
// and nick changes, and hostile lines that must neither crash nor grow a table.
#include <string>

#include "app/message_log.h"
#include "app/settings.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"

namespace {
bool has_user(const char* name) { return user_find(name) >= 0; }
}  // namespace

TEST_F(ScriptedIrc, MembersChatAndPrivateMessages) {
  ASSERT_TRUE(bring_in_channel());
  ASSERT_TRUE(feed(":irc.test 353 Duke = #TalvexLauncher :@op +voice %half plain"));
  ASSERT_TRUE(feed(":irc.test 353 Duke = #TalvexLauncher :@ + % @+"));
  ASSERT_TRUE(feed(":irc.test 353 Duke = #elsewhere :stranger"));
  EXPECT_EQ(g_irc.user_count, 4);
  EXPECT_TRUE(has_user("op") && has_user("voice") && has_user("half") && has_user("plain"));
  EXPECT_FALSE(has_user("stranger"));

  ASSERT_TRUE(feed(":ann!a@h JOIN :#TalvexLauncher"));
  ASSERT_TRUE(feed(":cat!c@h JOIN :#duke3d-rooms"));
  EXPECT_TRUE(irc_log_has("-- ann joined --"));
  EXPECT_TRUE(has_user("ANN"));
  EXPECT_FALSE(has_user("cat"));

  ASSERT_TRUE(feed(":ann!a@h PRIVMSG #TalvexLauncher :hello"));
  ASSERT_TRUE(feed(":ann!a@h PRIVMSG #duke3d-rooms :not shown"));
  ASSERT_TRUE(feed(":ann!a@h PRIVMSG Duke :psst"));
  ASSERT_TRUE(feed(":ann!a@h PRIVMSG #TalvexLauncher :\001ACTION waves\001"));
  EXPECT_TRUE(irc_log_has("<ann> hello"));
  EXPECT_FALSE(irc_log_has("not shown"));
  EXPECT_TRUE(irc_log_has("[PM <ann>] psst"));
  EXPECT_TRUE(irc_log_has("<ann> \001ACTION waves\001"));

  ASSERT_TRUE(feed(":ann!a@h NICK :anna"));
  EXPECT_TRUE(irc_log_has("-- ann is now known as anna --"));
  EXPECT_TRUE(has_user("anna"));
  EXPECT_FALSE(has_user("ann"));
  ASSERT_TRUE(feed(":ghost!g@h NICK :spirit"));  // unknown users are added under the new nick
  EXPECT_TRUE(has_user("spirit"));

  ASSERT_TRUE(feed(":anna!a@h PART #TalvexLauncher :"));
  EXPECT_TRUE(irc_log_has("-- anna left --"));
  EXPECT_FALSE(has_user("anna"));

  client.lines.clear();
  ASSERT_TRUE(feed("PING"));
  EXPECT_TRUE(client.has("PONG :"));
  ASSERT_TRUE(feed("PING :irc.test"));
  EXPECT_TRUE(client.has("PONG :irc.test"));
}

TEST_F(ScriptedIrc, OwnNickChangeFollowsTheServer) {
  ASSERT_TRUE(bring_in_channel());
  ASSERT_TRUE(feed(":irc.test 353 Duke = #TalvexLauncher :Duke"));
  ASSERT_TRUE(feed(":Duke!u@h NICK :Nukem"));
  EXPECT_STREQ(g_settings.irc_nick, "Nukem");
  EXPECT_TRUE(has_user("Nukem"));
  EXPECT_FALSE(has_user("Duke"));
  // A case-only change keeps one entry.
  ASSERT_TRUE(feed(":Nukem!u@h NICK :NUKEM"));
  EXPECT_EQ(g_irc.user_count, 1);
  EXPECT_STREQ(g_irc.users[0], "NUKEM");
}

TEST_F(ScriptedIrc, KicksOfOthersAndOfThisClient) {
  ASSERT_TRUE(bring_in_channel());
  ASSERT_TRUE(feed(":irc.test 353 Duke = #TalvexLauncher :bob eve"));
  ASSERT_TRUE(feed(":op!o@h KICK #TalvexLauncher bob :behave"));
  ASSERT_TRUE(feed(":op!o@h KICK #TalvexLauncher"));  // one word: ignored
  EXPECT_TRUE(irc_log_has("-- bob was kicked from #TalvexLauncher --"));
  EXPECT_FALSE(has_user("bob"));
  EXPECT_TRUE(has_user("eve"));

  ASSERT_TRUE(feed(":op!o@h KICK #TalvexLauncher-2 Duke :out"));
  EXPECT_EQ(g_irc.lobby_joined[1], 0);
  EXPECT_TRUE(irc_log_has("-- kicked from lobby #TalvexLauncher-2 (others still ok) --"));

  ASSERT_TRUE(feed(":Duke!u@h JOIN :#games"));
  EXPECT_STREQ(g_irc.chat_channel, "#games");
  EXPECT_TRUE(irc_log_has("*** chat now in #games ***"));
  EXPECT_TRUE(client.has("NAMES #games"));
  ASSERT_TRUE(feed(":irc.test 353 Duke = #games :gamer"));
  ASSERT_TRUE(feed(":op!o@h KICK #games Duke :out"));
  EXPECT_TRUE(irc_log_has("-- you were kicked from #games --"));
  EXPECT_STREQ(g_irc.chat_channel, "#TalvexLauncher");
  EXPECT_EQ(g_irc.user_count, 0);
}

// A nick longer than the table's slot is kept cut; the server names it in full when it
// leaves, is kicked or renamed, and that full name must find the cut row.
TEST_F(ScriptedIrc, LongNicksLeaveThePanelByTheirFullName) {
  ASSERT_TRUE(bring_in_channel());
  const std::string long_nick(40, 'k');
  const std::string cut(IRC_NICK_SIZE - 1, 'k');
  const struct {
    std::string line;
    const char* left;  // the name listed afterwards, "" for nobody
  } cases[] = {
      {":op!o@h KICK #TalvexLauncher " + long_nick + " :bye", ""},
      {":" + long_nick + "!u@h PART #TalvexLauncher :", ""},
      {":" + long_nick + "!u@h QUIT :gone", ""},
      {":" + long_nick + "!u@h NICK :short", "short"},
  };
  for (const char* prefix : {"", "@", "@+"}) {
    for (const auto& c : cases) {
      users_clear();
      ASSERT_TRUE(feed(":irc.test 353 Duke = #TalvexLauncher :" + std::string(prefix) + long_nick));
      ASSERT_EQ(g_irc.user_count, 1);
      EXPECT_STREQ(g_irc.users[0], cut.c_str()) << prefix;
      ASSERT_TRUE(feed(c.line));
      EXPECT_EQ(irc_member_count(), c.left[0] ? 1 : 0) << prefix << " then " << c.line;
      if (c.left[0]) {
        EXPECT_TRUE(has_user(c.left)) << c.line;
      }
      EXPECT_FALSE(has_user(long_nick.c_str())) << c.line;
    }
  }
}

TEST_F(ScriptedIrc, RoomsComeAndGoWithTheirHosts) {
  ASSERT_TRUE(bring_in_channel());
  ASSERT_TRUE(feed(":ann!a@h PRIVMSG #duke3d-rooms :!ROOM 203.0.113.5 - 23514 1 duke3d_w32.exe Team_Dukematch"));
  ASSERT_EQ(g_irc.room_count, 1);
  const RoomEntry& room = g_irc.rooms[0];
  EXPECT_STREQ(room.nick, "ann");
  EXPECT_STREQ(room.ipv4, "203.0.113.5");
  EXPECT_STREQ(room.ipv6, "-");
  EXPECT_EQ(room.port, 23514);
  EXPECT_EQ(room.locked, 1);
  // Label and mode travel with "_" for spaces, so an underscore in a file name comes back
  // as a space: every launcher on the channel reads the same word the same way.
  EXPECT_STREQ(room.label, "duke3d w32.exe");
  EXPECT_STREQ(room.mode, "Team Dukematch");

  ASSERT_TRUE(feed(":ann!a@h NICK :anna"));
  EXPECT_STREQ(g_irc.rooms[0].nick, "anna");
  ASSERT_TRUE(feed(":anna!a@h PRIVMSG #TalvexLauncher :!ROOMOFF"));
  EXPECT_EQ(g_irc.room_count, 0);

  ASSERT_TRUE(feed(":bob!b@h PRIVMSG #games :!ROOM - 2001:db8::7 23514 0 eduke32 -"));
  ASSERT_EQ(g_irc.room_count, 1);
  ASSERT_TRUE(feed(":bob!b@h QUIT :gone"));
  EXPECT_EQ(g_irc.room_count, 0);
}

TEST_F(ScriptedIrc, HostileLinesStayWithinTheirTables) {
  ASSERT_TRUE(bring_in_channel());
  const std::string head = ":ann!a@h PRIVMSG #TalvexLauncher :";
  ASSERT_TRUE(feed(head + std::string(400, 'x')));  // within 512 bytes: handled whole
  EXPECT_TRUE(irc_log_has("<ann> " + std::string(400, 'x')));

  // 9000 bytes without a line feed: longer than any line, dropped whole up to its end.
  ASSERT_TRUE(client.peer.send_raw(std::string(9000, 'y') + "\r\n"));
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(g_irc.state, IRC_IN_CHANNEL);

  for (const char* line : {":prefix-without-space", "PRIVMSG #TalvexLauncher", ":a!b@c KICK #x",
                           ":a!b@c NICK", "NICK :x", ":x JOIN", "353", ":s 353 Duke = #TalvexLauncher",
                           ":s 474", "CAP", ":s CAP *", "ERRO", ":::: :::", ":s 999"}) {
    ASSERT_TRUE(feed(line)) << line;
  }
  for (int i = 0; i < IRC_MAX_USERS + 12; ++i) {
    std::string nick = "user" + std::to_string(i);
    ASSERT_TRUE(client.send(":" + nick + "!u@h JOIN :#TalvexLauncher"));
    if (i >= 140) continue;
    ASSERT_TRUE(client.send(":" + nick + "!u@h PRIVMSG #TalvexLauncher-2 :!ROOM 10.0.0." +
                            std::to_string(i % 250 + 1) + " - 23514 0 x y"));
  }
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(g_irc.user_count, IRC_MAX_USERS);
  EXPECT_EQ(g_irc.room_count, IRC_MAX_ROOMS);
  EXPECT_EQ(room_find("user64"), -1);  // the 65th host waits for a free entry
  ASSERT_TRUE(feed(":user0!u@h QUIT :bye"));
  ASSERT_TRUE(feed(":user64!u@h PRIVMSG #TalvexLauncher-2 :!ROOM 10.0.0.65 - 23514 0 x y"));
  EXPECT_GE(room_find("user64"), 0);
  EXPECT_EQ(g_irc.state, IRC_IN_CHANNEL);
}
