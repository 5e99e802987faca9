// Registration on servers with short nick limits and taken nicks: the nick the server
// names is the session's, refusals lead to a fitting nick within five tries, and the
// wanted nick is taken back when it frees.
#include <regex>
#include <string>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_fixture.h"
#include "irc/irc_nick_choice.h"
#include "irc/irc_session.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

TEST(IrcFallbackNick, FitsTheLimitAndTakesDigitsForCollisions) {
  struct Case {
    const char* wanted;
    const char* refused;
    int limit;
    bool taken;
    const char* expected;
  } cases[] = {
      {"DukePlayer", "DukePlayer", 9, false, "DukePlaye"},   // too long: cut
      {"DukePlayer", "DukePlaye", 9, true, "DukePla12"},     // taken: digits replace the tail
      {"DukePlayer", "DukePlaye", 9, false, "DukePla12"},    // cut and still refused
      {"Duke", "Duke", 9, true, "Duke12"},                   // room for the digits after it
      {"DukePlayer", "DukePlayer", 0, false, "DukePlaye"},   // unknown limit: 9
      {"DukePlayer", "DukePlayer", 30, true, "DukePlayer12"},
      {"LongNukemName", "LongNukemName", 12, false, "LongNukemNam"},
      {"Ab", "Ab", 2, true, "A2"},                           // the tail never eats the whole nick
  };
  for (const Case& c : cases) {
    char out[IRC_NICK_SIZE];
    irc_fallback_nick(c.wanted, c.refused, c.limit, c.taken, "12", out, sizeof out);
    EXPECT_STREQ(out, c.expected) << c.wanted << " limit " << c.limit;
  }
}

namespace {
std::string last_nick_line(const PeerLines& client) {
  std::string last;
  for (const std::string& line : client.lines) {
    if (line.compare(0, 5, "NICK ") == 0) last = line.substr(5);
  }
  return last;
}
}  // namespace

class IrcNick : public ScriptedIrc {
 protected:
  void SetUp() override {
    ScriptedIrc::SetUp();
    text_copy(g_settings.irc_nick, sizeof g_settings.irc_nick, "DukePlayer");
  }
};

TEST_F(IrcNick, TooLongThenTakenEndsInANumberedNickThatJoins) {
  ASSERT_TRUE(connect_session());
  ASSERT_TRUE(feed(":irc.test 432 * DukePlayer :Nickname too long, max. 9 characters"));
  EXPECT_EQ(last_nick_line(client), "DukePlaye");
  EXPECT_TRUE(irc_log_has("-- nick DukePlayer refused (432 Nickname too long, max. 9 characters), trying DukePlaye (2/5) --"))
      << irc_log_text();
  ASSERT_TRUE(feed(":irc.test 433 * DukePlaye :Nickname already in use"));
  std::string numbered = last_nick_line(client);
  EXPECT_TRUE(std::regex_match(numbered, std::regex("DukePla[0-9][0-9]"))) << numbered;
  ASSERT_TRUE(feed(":irc.test 001 " + numbered + " :Welcome"));
  ASSERT_TRUE(feed(":" + numbered + "!u@h JOIN :#TalvexLauncher"));
  EXPECT_EQ(g_irc.state, IRC_IN_CHANNEL);
  EXPECT_EQ(std::string(g_irc.nick), numbered);
  // The wanted nick stays what the player chose; the session's is the server's.
  EXPECT_STREQ(g_settings.irc_nick, "DukePlayer");
}

TEST_F(IrcNick, NicklenFromTheServerIsUsedWhenItCameFirst) {
  ASSERT_TRUE(connect_session());
  ASSERT_TRUE(feed(":irc.test 005 * NICKLEN=6 PREFIX=(ov)@+ :are supported by this server"));
  ASSERT_TRUE(feed(":irc.test 432 * DukePlayer :Erroneous nickname"));
  EXPECT_EQ(last_nick_line(client), "DukePl");
}

TEST_F(IrcNick, FiveRefusalsEndRegistrationWithAClearMessage) {
  ASSERT_TRUE(connect_session());
  g_app.screen = IRC_LOBBY;  // a lost connection here would be restored; a refused nick is not
  for (int i = 0; i < 4; ++i) {
    std::string nick = g_irc.nick;
    ASSERT_TRUE(feed(":irc.test 433 * " + nick + " :Nickname is already in use"));
    EXPECT_TRUE(irc_log_has("(" + std::to_string(i + 2) + "/5) --")) << irc_log_text();
  }
  ASSERT_TRUE(client.send(":irc.test 433 * " + std::string(g_irc.nick) + " :Nickname is already in use"));
  ASSERT_TRUE(pump_irc_until([] { return g_irc.state == IRC_OFFLINE; }));
  const std::string message =
      "nick refused by the server: Nickname is already in use; choose another on the IRC settings screen";
  EXPECT_TRUE(irc_log_has("!! " + message)) << irc_log_text();
  EXPECT_EQ(std::string(g_status_line), "IRC: " + message);
  EXPECT_TRUE(client.peer.wait_closed());
  // The player has to act: no reconnection is planned.
  EXPECT_EQ(irc_reconnect_seconds_left(), -1);
  EXPECT_EQ(irc_log_count("refused ("), 4);
}

TEST_F(IrcNick, ServerShortenedNickIsTheSessionsNick) {
  ASSERT_TRUE(connect_session());
  ASSERT_TRUE(feed(":irc.test 001 DukePlay :Welcome"));
  EXPECT_STREQ(g_irc.nick, "DukePlay");
  EXPECT_TRUE(irc_log_has("-- the server calls you DukePlay --"));
  ASSERT_TRUE(feed(":DukePlay!u@h JOIN :#TalvexLauncher"));
  EXPECT_EQ(g_irc.state, IRC_IN_CHANNEL);
  ASSERT_TRUE(feed(":irc.test 353 DukePlay = #TalvexLauncher :DukePlay other"));
  // Its own NICK afterwards moves the session along; the log shows chat under that nick.
  ASSERT_TRUE(feed(":DukePlay!u@h NICK :Nukem"));
  EXPECT_STREQ(g_irc.nick, "Nukem");
  EXPECT_EQ(user_find("DukePlay"), -1);
  EXPECT_GE(user_find("Nukem"), 0);
}

TEST_F(IrcNick, WantedNickIsTakenBackEveryMinuteWhileAFallbackIsUsed) {
  text_copy(g_settings.irc_nick, sizeof g_settings.irc_nick, "Duke");
  ASSERT_TRUE(connect_session());
  ASSERT_TRUE(feed(":irc.test 433 * Duke :Nickname is already in use"));
  std::string fallback = last_nick_line(client);
  ASSERT_TRUE(feed(":irc.test 001 " + fallback + " :Welcome"));
  client.lines.clear();
  clock_advance_fake(59999);
  ASSERT_TRUE(client.sync());
  EXPECT_FALSE(client.has("NICK Duke"));
  clock_advance_fake(1);
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.count("NICK Duke"), 1);
  // Still taken: quietly refused, tried again a minute later.
  ASSERT_TRUE(feed(":irc.test 433 " + fallback + " Duke :Nickname is already in use"));
  EXPECT_FALSE(irc_log_has("-- Nickname is already in use"));
  clock_advance_fake(60000);
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.count("NICK Duke"), 2);
  ASSERT_TRUE(feed(":" + fallback + "!u@h NICK :Duke"));
  EXPECT_STREQ(g_irc.nick, "Duke");
  clock_advance_fake(60000);
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.count("NICK Duke"), 2);
}
