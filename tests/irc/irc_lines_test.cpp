// Server lines as public servers send them: message tags, 512-byte lines, NAMES replies of
// hundreds of users with the server's own name prefixes, long messages both ways.
#include <string>

#include "app/message_log.h"
#include "irc/chat_commands.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "irc/irc_text_split.h"
#include "platform/text_copy.h"
#include "ui/screens/irc_lobby_screen.h"

namespace {
// 353 lines of at most 508 bytes naming users u0..u(count-1), some with prefixes.
std::vector<std::string> names_lines(int count) {
  std::vector<std::string> lines;
  const std::string head = ":irc.test 353 Duke = #TalvexLauncher :";
  const char* prefixes[] = {"", "~", "&", "@", "%", "+", "~@"};
  std::string line = head;
  for (int i = 0; i < count; ++i) {
    std::string name = std::string(prefixes[i % 7]) + "player_" + std::to_string(i);
    if (line.size() + name.size() + 1 > 506) {
      lines.push_back(line);
      line = head;
    }
    if (line.size() > head.size()) line += " ";
    line += name;
  }
  lines.push_back(line);
  return lines;
}

bool utf8_whole(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}
}  // namespace

TEST_F(ScriptedIrc, NamesOfThreeHundredUsersInLongLinesAreAllListed) {
  ASSERT_TRUE(bring_in_channel());
  ASSERT_TRUE(feed(":irc.test 005 Duke PREFIX=(qaohv)~&@%+ NICKLEN=30 :are supported"));
  std::vector<std::string> lines = names_lines(300);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 < lines.size()) {
      ASSERT_GE(lines[i].size() + 2, 500u);  // up to 508 with CR LF, as InspIRCd sends
    }
    ASSERT_TRUE(client.send(lines[i]));
  }
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(g_irc.user_count, 300);
  for (int i : {0, 1, 2, 5, 6, 150, 299}) {
    EXPECT_GE(user_find(("player_" + std::to_string(i)).c_str()), 0) << i;
  }
  EXPECT_EQ(user_find("~player_1"), -1);
  EXPECT_EQ(user_find("pl"), -1);
  // Users listed with prefixes leave on PART like everyone else; a PART elsewhere does not count.
  ASSERT_TRUE(feed(":player_1!u@h PART #TalvexLauncher :bye"));
  ASSERT_TRUE(feed(":player_2!u@h PART #TalvexLauncher"));
  ASSERT_TRUE(feed(":player_6!u@h PART #elsewhere :bye"));
  EXPECT_EQ(user_find("player_1"), -1);
  EXPECT_EQ(user_find("player_2"), -1);
  EXPECT_GE(user_find("player_6"), 0);
  EXPECT_EQ(g_irc.user_count, 298);
}

TEST_F(ScriptedIrc, MemberCountGoesOnPastWhatTheUsersTableHolds) {
  ASSERT_TRUE(bring_in_channel());
  ASSERT_TRUE(feed(":irc.test 005 Duke PREFIX=(qaohv)~&@%+ NICKLEN=30 :are supported"));
  const int named = IRC_MAX_USERS + 76;
  auto send_names = [&] {
    for (const std::string& line : names_lines(named)) ASSERT_TRUE(client.send(line));
    ASSERT_TRUE(feed(":irc.test 366 Duke #TalvexLauncher :End of /NAMES list."));
  };
  send_names();
  EXPECT_EQ(g_irc.user_count, IRC_MAX_USERS);
  EXPECT_EQ(irc_member_count(), named);
  char caption[40];
  irc_users_caption(caption, sizeof caption);
  EXPECT_STREQ(caption, (std::to_string(named) + " in channel").c_str());
  EXPECT_GE(user_find("player_0"), 0);
  const std::string unlisted = "player_" + std::to_string(named - 1);
  EXPECT_EQ(user_find(unlisted.c_str()), -1);

  // Leaving counts whether or not the table had room for the one who left.
  ASSERT_TRUE(feed(":" + unlisted + "!u@h PART #TalvexLauncher :bye"));
  EXPECT_EQ(irc_member_count(), named - 1);
  ASSERT_TRUE(feed(":player_" + std::to_string(named - 2) + "!u@h QUIT :gone"));
  ASSERT_TRUE(feed(":irc.test KICK #TalvexLauncher player_" + std::to_string(named - 3) + " :out"));
  EXPECT_EQ(irc_member_count(), named - 3);
  ASSERT_TRUE(feed(":player_3!u@h PART #TalvexLauncher"));
  EXPECT_EQ(g_irc.user_count, IRC_MAX_USERS - 1);
  EXPECT_EQ(irc_member_count(), named - 4);
  // A newcomer takes the freed row; the next one is only counted.
  ASSERT_TRUE(feed(":newcomer!u@h JOIN #TalvexLauncher"));
  ASSERT_TRUE(feed(":latecomer!u@h JOIN :#TalvexLauncher"));
  EXPECT_GE(user_find("newcomer"), 0);
  EXPECT_EQ(g_irc.user_count, IRC_MAX_USERS);
  EXPECT_EQ(irc_member_count(), named - 2);
  // A rename of someone unlisted moves nobody into the count twice.
  ASSERT_TRUE(feed(":latecomer!u@h NICK :renamed"));
  EXPECT_EQ(irc_member_count(), named - 2);

  // The server naming everyone again (a /names) counts them once, not twice.
  send_names();
  EXPECT_EQ(irc_member_count(), named + 1);  // the whole list again, and the newcomer
  users_clear();
  EXPECT_EQ(irc_member_count(), 0);
}

TEST_F(ScriptedIrc, TaggedLinesAreReadAndOversizedOnesDroppedWhole) {
  ASSERT_TRUE(bring_in_channel());
  std::string tags = "@" + std::string(8189, 't') + " ";  // 8191 bytes with '@' and space
  ASSERT_TRUE(feed(tags + ":ann!a@h PRIVMSG #TalvexLauncher :tagged hello"));
  EXPECT_TRUE(irc_log_has("<ann> tagged hello")) << irc_log_text().substr(0, 300);

  // Too long by a byte each: tags, then the line after them. Neither is read, neither is
  // read in part; the line after each is.
  std::string long_tags = "@" + std::string(8190, 't') + " ";
  ASSERT_TRUE(client.send(long_tags + ":ann!a@h PRIVMSG #TalvexLauncher :zzcut1"));
  std::string body = ":ann!a@h PRIVMSG #TalvexLauncher :";
  std::string long_body = body + "zzcut2 " + std::string(511 - body.size() - 7, 'x');
  ASSERT_EQ(long_body.size() + 2, 513u);
  ASSERT_TRUE(client.send(long_body));
  // No line feed for far longer than any line: dropped too, up to its end.
  ASSERT_TRUE(client.peer.send_raw(":ann!a@h PRIVMSG #TalvexLauncher :zzcut3 " + std::string(20000, 'y')));
  ASSERT_TRUE(client.send(std::string(" PRIVMSG #TalvexLauncher :zzcut4")));
  ASSERT_TRUE(feed(":ann!a@h PRIVMSG #TalvexLauncher :after"));
  EXPECT_FALSE(irc_log_has("zzcut"));
  EXPECT_FALSE(irc_log_has("xxxxxxxxxx"));
  EXPECT_FALSE(irc_log_has("yyyyyyyyyy"));
  EXPECT_EQ(irc_log_count("!! dropped a server line longer than IRC allows"), 3);
  EXPECT_TRUE(irc_log_has("<ann> after"));

  // The longest line allowed is read whole.
  std::string longest = body + std::string(510 - body.size(), 'w');
  ASSERT_TRUE(feed(longest));
  EXPECT_TRUE(irc_log_has("<ann> " + std::string(510 - body.size(), 'w')));
}

TEST_F(ScriptedIrc, LongChannelMessageIsShownWhole) {
  ASSERT_TRUE(bring_in_channel());
  std::string text;
  while (text.size() < 417) text += "word" + std::to_string(text.size()) + " ";
  text.resize(417);
  ASSERT_TRUE(feed(":ann!a@h PRIVMSG #TalvexLauncher :" + text));
  EXPECT_TRUE(irc_log_has("<ann> " + text));
}

TEST_F(ScriptedIrc, LongTypedChatIsSplitAtCharacterBoundaries) {
  ASSERT_TRUE(bring_in_channel());
  // Two-byte and three-byte characters, so that a cut by bytes would land inside one.
  std::string typed;
  while (typed.size() < 1000) typed += "\xC3\xA9\xE2\x82\xAC ";
  client.lines.clear();
  irc_type(typed);
  ASSERT_TRUE(client.sync());
  std::string joined;
  int messages = 0;
  const std::string head = "PRIVMSG #TalvexLauncher :";
  for (const std::string& line : client.lines) {
    if (line.compare(0, head.size(), head) != 0) continue;
    ++messages;
    std::string part = line.substr(head.size());
    EXPECT_TRUE(utf8_whole(part));
    EXPECT_LE(part.size(), irc_privmsg_room("#TalvexLauncher"));
    joined += part;
  }
  EXPECT_GE(messages, 3);
  EXPECT_EQ(joined, typed);
}

TEST(IrcUtf8Fit, CutsOnlyBetweenCharacters) {
  struct Case {
    const char* text;
    size_t max;
    size_t expected;
  } cases[] = {
      {"abc", 5, 3}, {"abcdef", 4, 4}, {"a\xC3\xA9z", 2, 1}, {"a\xC3\xA9z", 3, 3},
      {"\xE2\x82\xAC\xE2\x82\xAC", 4, 3}, {"\xE2\x82\xAC", 2, 3}, {"\xF0\x9F\x98\x80x", 3, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(irc_utf8_fit(c.text, c.max), c.expected) << c.text << " " << c.max;
}
