// The one way out to the server: a burst of four lines, then one every two seconds; PONG and
// QUIT first; a room announcement replaced while it waits; nothing without an address.
#include <string>
#include <vector>

#include "app/app_state.h"
#include "irc/irc_fixture.h"
#include "irc/irc_send_queue.h"
#include "irc/irc_session.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
// Splits the released bytes at each CRLF and then empties them, so a call returns only what was
// released since the previous one. It relies on every line ending in CRLF.
std::vector<std::string> released_lines(IrcSendQueue* q) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < q->bytes.size()) {
    size_t end = q->bytes.find("\r\n", start);
    lines.push_back(q->bytes.substr(start, end - start));
    start = end + 2;
  }
  q->bytes.clear();
  return lines;
}

void queue(IrcSendQueue* q, const std::string& line) {
  std::string text = line + "\r\n";
  int kind = irc_line_kind(text.c_str());
  // The channel starts after the 8 characters of "PRIVMSG ". In "PRIVMSG #a :!ROOM" the next space
  // is at 10, so 10 - 8 = 2 characters give "#a". Other kinds of line pass an empty channel.
  std::string channel = kind == IRC_LINE_ROOM ? line.substr(8, line.find(' ', 8) - 8) : "";
  irc_queue_line(q, text, kind, channel);
}

class IrcBudget : public ::testing::Test {
 protected:
  IrcSendQueue q;
  void SetUp() override {
    irc_send_budget_set(IRC_DEFAULT_BUDGET);
    // The queue's clock starts at 1000 with a full burst, so the times in the tests count from
    // there.
    irc_queue_reset(&q, 1000);
  }
};
}  // namespace

// Four of the eight lines leave at 1000. The fifth is due at 3000, so 2999 yields nothing, and the
// last three fall due at 5000, 7000 and 9000.
TEST_F(IrcBudget, BurstOfFourThenOneLineEveryTwoSeconds) {
  for (int i = 0; i < 8; ++i) queue(&q, "PRIVMSG #c :line " + std::to_string(i));
  irc_queue_release(&q, 1000);
  EXPECT_EQ(released_lines(&q).size(), 4u);
  irc_queue_release(&q, 2999);
  EXPECT_TRUE(released_lines(&q).empty());
  irc_queue_release(&q, 3000);
  EXPECT_EQ(released_lines(&q), std::vector<std::string>{"PRIVMSG #c :line 4"});
  irc_queue_release(&q, 4999);
  EXPECT_TRUE(released_lines(&q).empty());
  irc_queue_release(&q, 9000);  // three intervals: the last three lines, in order
  EXPECT_EQ(released_lines(&q), (std::vector<std::string>{"PRIVMSG #c :line 5", "PRIVMSG #c :line 6",
                                                          "PRIVMSG #c :line 7"}));
  // Quiet for long enough, the burst is back, but never more than four.
  for (int i = 0; i < 6; ++i) queue(&q, "PRIVMSG #c :later");
  // The 51 seconds since the last release would cover 25 lines, but unused budget is capped at
  // four, so two of the six stay queued.
  irc_queue_release(&q, 60000);
  EXPECT_EQ(released_lines(&q).size(), 4u);
}

TEST_F(IrcBudget, PongAndQuitGoFirstEvenWithTheBudgetSpent) {
  for (int i = 0; i < 6; ++i) queue(&q, "PRIVMSG #c :" + std::to_string(i));
  irc_queue_release(&q, 1000);
  // Discards the first four lines. Two ordinary ones remain queued with no budget left, and they
  // must not appear beside PONG and QUIT one millisecond later.
  released_lines(&q);
  queue(&q, "PONG :irc.test");
  queue(&q, "QUIT :leaving");
  irc_queue_release(&q, 1001);
  EXPECT_EQ(released_lines(&q), (std::vector<std::string>{"PONG :irc.test", "QUIT :leaving"}));
}

TEST_F(IrcBudget, NewRoomAnnouncementReplacesTheOneWaiting) {
  // These four use up the burst, which keeps the room lines waiting long enough to be replaced.
  for (int i = 0; i < 4; ++i) queue(&q, "PRIVMSG #c :" + std::to_string(i));
  queue(&q, "PRIVMSG #a :!ROOM 203.0.113.5 - 23514 0 old -");
  queue(&q, "PRIVMSG #b :!ROOM 203.0.113.5 - 23514 0 old -");
  queue(&q, "PRIVMSG #a :!ROOM 203.0.113.5 - 23514 1 new -");
  irc_queue_release(&q, 1000);
  released_lines(&q);
  // Four seconds pay for exactly two lines. The new text for #a takes the place of the old one,
  // ahead of #b, whose own announcement is untouched because replacement goes by channel.
  irc_queue_release(&q, 5000);
  EXPECT_EQ(released_lines(&q), (std::vector<std::string>{"PRIVMSG #a :!ROOM 203.0.113.5 - 23514 1 new -",
                                                          "PRIVMSG #b :!ROOM 203.0.113.5 - 23514 0 old -"}));
}

class IrcHostingBudget : public ScriptedIrc {};

TEST_F(IrcHostingBudget, NoRoomLineWithoutAnAddressAndAtMostFourLinesAtOnce) {
  ASSERT_TRUE(bring_in_channel());
  irc_send_budget_set(IRC_DEFAULT_BUDGET);
  // Joining has already used the queue, so it is emptied here and starts with a full burst at the
  // current time.
  irc_queue_reset(&g_irc.out, clock_ms());
  client.lines.clear();
  g_lobby.hosting = 1;
  g_app.return_to_irc = 1;
  text_copy(own_ipv4, sizeof own_ipv4, "?.?.?.?");
  // Hosting and returning to IRC are both on, so the unknown address alone must hold the
  // announcement back, however often the session is polled.
  for (int frame = 0; frame < 50; ++frame) irc_poll();
  ASSERT_TRUE(client.sync());
  EXPECT_FALSE(client.has_containing("!ROOM"));

  irc_queue_reset(&g_irc.out, clock_ms());  // the syncs' PONGs spent part of the budget
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.7");
  irc_poll();
  ASSERT_TRUE(client.sync());
  int sent = 0;
  // Adds 1 for each line that does not start with PONG, so any unexpected extra line would also
  // break the count.
  for (const std::string& line : client.lines) sent += line.compare(0, 4, "PONG") != 0;
  EXPECT_EQ(sent, 3);  // one per lobby channel
  EXPECT_TRUE(client.has("PRIVMSG #TalvexLauncher :!ROOM 203.0.113.7 - 23514 0 duke3d_w32.exe -"));
  EXPECT_FALSE(client.has_containing("!ROOM - -"));
}
