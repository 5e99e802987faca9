// The IRC chat input's commands and the lobby chat input's routing.
#include <string>

#include "app/settings.h"
#include "irc/chat_commands.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "platform/text_copy.h"

namespace {
// Types lines into the chat inputs and compares three results: the lines a scripted server
// received, the log, and the fields of g_irc. Text passes through a 160-byte buffer like the one
// behind an input box, and each submit must leave that buffer empty. Replies from the server are
// played in with feed(), so a test decides when a JOIN or NICK is confirmed and can look at the
// state before and after. Checks that something was not sent come after client.sync(), since
// before it a line could still be on its way.
void submit(const std::string& text) {
  char input[160];
  text_copy(input, sizeof input, text.c_str());
  irc_chat_submit(input);
  EXPECT_STREQ(input, "") << text;
}
}  // namespace

// Starts each test in the channel with an empty record of received lines, so what the session sent
// while connecting can't satisfy a check.
class ChatCommands : public ScriptedIrc {
 protected:
  void SetUp() override {
    ScriptedIrc::SetUp();
    ASSERT_TRUE(bring_in_channel());
    client.lines.clear();
  }
  // Submits and waits until the server has seen everything it sent.
  void run(const std::string& text) {
    submit(text);
    // A failed ASSERT here leaves run() only; the test goes on with its next line.
    ASSERT_TRUE(client.sync());
  }
};

TEST_F(ScriptedIrc, NothingIsSentBeforeTheChannel) {
  submit("");
  ASSERT_TRUE(connect_session());
  submit("hello");
  EXPECT_TRUE(irc_log_has("-- not in channel yet --"));
  ASSERT_TRUE(client.sync());
  EXPECT_FALSE(client.has_prefix("PRIVMSG"));
}

TEST_F(ChatCommands, JoinSwitchLeaveAndNames) {
  // The command's case, the double space and the missing # are all tolerated: "/JOIN  games"
  // becomes JOIN #games.
  run("/JOIN  games");
  EXPECT_TRUE(client.has("JOIN #games"));
  EXPECT_STREQ(g_irc.chat_channel, "#games");
  // The chat has switched and the old channel's users are gone before the server has answered;
  // NAMES follows once the JOIN is confirmed.
  EXPECT_EQ(g_irc.user_count, 0);
  EXPECT_TRUE(irc_log_has("-- joining #games ... --"));
  ASSERT_TRUE(feed(":Duke!u@h JOIN :#games"));
  EXPECT_TRUE(irc_log_has("*** you joined #games ***"));
  EXPECT_TRUE(client.has("NAMES #games"));

  run("/leave");
  EXPECT_TRUE(client.has("PART #games"));
  EXPECT_TRUE(irc_log_has("-- left #games, returning to #TalvexLauncher --"));
  EXPECT_STREQ(g_irc.chat_channel, "#TalvexLauncher");
  EXPECT_TRUE(client.has("NAMES #TalvexLauncher"));

  run("/switch #duke3d-rooms");
  EXPECT_STREQ(g_irc.chat_channel, "#duke3d-rooms");
  EXPECT_TRUE(client.has("NAMES #duke3d-rooms"));
  EXPECT_TRUE(irc_log_has("-- chat now showing #duke3d-rooms --"));
  run("/part");
  EXPECT_TRUE(irc_log_has("-- can't leave a lobby (room discovery). switch instead --"));
  EXPECT_FALSE(client.has_prefix("PART #duke3d"));

  user_add("someone");
  // "/switch" has already sent the same NAMES line, so without this clear the check below would
  // pass on the old one.
  client.lines.clear();
  run("/names");
  EXPECT_EQ(g_irc.user_count, 0);
  EXPECT_TRUE(client.has("NAMES #duke3d-rooms"));
  run("/join ");
  EXPECT_TRUE(irc_log_has("usage: /join #channel"));
  run("/switch    ");
  EXPECT_TRUE(irc_log_has("usage: /switch #channel"));
}

TEST_F(ChatCommands, MessagesActionsAndRawLines) {
  run("hello all");
  EXPECT_TRUE(client.has("PRIVMSG #TalvexLauncher :hello all"));
  EXPECT_TRUE(irc_log_has("<Duke> hello all"));
  run("/me waves");
  EXPECT_TRUE(client.has("PRIVMSG #TalvexLauncher :\001ACTION waves\001"));
  EXPECT_TRUE(irc_log_has("* Duke waves"));
  client.lines.clear();
  // With the space it is an action without text and sends nothing; "/me" without the space,
  // further down, counts as an unknown command.
  run("/me ");
  EXPECT_FALSE(client.has_prefix("PRIVMSG"));
  run("/msg bob");
  EXPECT_TRUE(irc_log_has("usage: /msg <nick> <text>"));
  run("/msg bob   hi there");
  EXPECT_TRUE(client.has("PRIVMSG bob :hi there"));
  EXPECT_TRUE(irc_log_has("[PM -> bob] hi there"));
  run("/raw MODE Duke +i");
  EXPECT_TRUE(client.has("MODE Duke +i"));
  EXPECT_TRUE(irc_log_has(">> MODE Duke +i"));
  run("/list");
  EXPECT_TRUE(client.has("LIST"));
  EXPECT_TRUE(irc_log_has("-- requesting channel list (may be slow on big servers) --"));
  run("/foo bar");
  EXPECT_TRUE(irc_log_has("-- unknown command: /foo bar (try /help) --"));
  run("/me");
  EXPECT_TRUE(irc_log_has("-- unknown command: /me (try /help) --"));
  run("/?");
  EXPECT_TRUE(irc_log_has("-- chat commands ----------------------------------"));
  EXPECT_TRUE(irc_log_has("   /raw <line>       send raw IRC command (advanced)"));
}

TEST_F(ChatCommands, NickChangesOnlyWhenTheServerConfirms) {
  // IRC nicks can't begin with a digit, so a D is put in front: 9x is sent as D9x.
  run("/nick 9x");
  EXPECT_TRUE(client.has("NICK D9x"));
  run("/nick Nukem");
  EXPECT_TRUE(client.has("NICK Nukem"));
  EXPECT_STREQ(g_settings.irc_nick, "Duke");
  ASSERT_TRUE(feed(":Duke!u@h NICK :Nukem"));
  EXPECT_STREQ(g_settings.irc_nick, "Nukem");
  run("/nick");
  EXPECT_TRUE(irc_log_has("-- unknown command: /nick (try /help) --"));
}

// The chat shows #games here, yet the lobby input must still write to #TalvexLauncher.
TEST_F(ChatCommands, LobbyChatGoesToTheFirstLobbyWhenTheIrcViewIsOn) {
  run("/switch #games");
  char input[160];
  text_copy(input, sizeof input, "gg");
  lobby_chat_submit(input, 1);
  EXPECT_STREQ(input, "");
  ASSERT_TRUE(client.sync());
  EXPECT_TRUE(client.has("PRIVMSG #TalvexLauncher :gg"));
  EXPECT_TRUE(irc_log_has("<Duke> gg"));

  client.lines.clear();  // the lobby chat view: nothing goes to IRC
  for (const char* text : {"to the lobby", "/ALERT"}) {
    text_copy(input, sizeof input, text);
    lobby_chat_submit(input, 0);
    EXPECT_STREQ(input, "");
  }
  ASSERT_TRUE(client.sync());
  EXPECT_FALSE(client.has_prefix("PRIVMSG"));
}
