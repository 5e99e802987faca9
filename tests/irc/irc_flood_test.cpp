// A hostile server against the in-process session: floods of short lines are taken a share
// per frame, a server that stops reading leaves one PONG waiting, and what waits to be
// sent never grows past its bound without the link counting as lost.
#include <sys/socket.h>

#include <string>

#include "app/app_state.h"
#include "irc/irc_fixture.h"
#include "irc/irc_send_queue.h"
#include "irc/irc_session.h"
#include "platform/clock.h"

namespace {
// Shrinks the kernel's buffers on both sides, so that a server that stops reading shows at
// once in what the session holds.
void small_buffers(int server_side_fd) {
  int small = 64 * 1024;  // far below a flood, well above a segment
  setsockopt(server_side_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  setsockopt(g_irc.socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
}
}  // namespace

class IrcFlood : public ScriptedIrc {
 protected:
  void SetUp() override {
    ScriptedIrc::SetUp();
    g_app.screen = IRC_LOBBY;
  }
};

TEST_F(IrcFlood, ShortLinesAreTakenAShareOfTheFlood) {
  ASSERT_TRUE(bring_in_channel());
  const int joins = 1000;
  std::string flood;
  for (int i = 0; i < joins; ++i) flood += ":u" + std::to_string(i) + " JOIN :#TalvexLauncher\r\n";
  int before = irc_member_count();
  ASSERT_TRUE(client.peer.send_raw(flood));  // on loopback all of it is readable at once
  irc_poll();
  int first_frame = irc_member_count() - before;
  EXPECT_GT(first_frame, 0);
  EXPECT_LE(first_frame, 520);
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(irc_member_count() - before, joins);
}

TEST_F(IrcFlood, PingFloodOnAServerThatStopsReadingLeavesOnePongWaiting) {
  ASSERT_TRUE(bring_in_channel());
  small_buffers(client.peer.fd());
  const std::string payload(400, 'p');
  for (int batch = 0; batch < 200; ++batch) {
    std::string pings;
    for (int i = 0; i < 100; ++i) pings += "PING :" + payload + std::to_string(batch * 100 + i) + "\r\n";
    ASSERT_TRUE(client.peer.send_raw(pings));
    irc_poll();
  }
  ASSERT_TRUE(pump_irc_until([] { return g_irc.out.lines.size() == 1; }));
  EXPECT_NE(g_irc.socket, NET_NO_SOCKET);  // a PONG backlog alone is no reason to leave
  EXPECT_LT(g_irc.out.bytes.size() + g_irc.out.lines.front().text.size(), 2 * 1024u);
  // Reading again, the server gets what was held and then the answer to its newest PING.
  ASSERT_TRUE(client.send("PING :newest"));
  EXPECT_TRUE(client.wait_prefix("PONG :newest", 10000));
  int pongs = 0;
  for (const std::string& line : client.lines) pongs += line.compare(0, 6, "PONG :") == 0;
  EXPECT_LT(pongs, 19000);  // the older answers were replaced while they waited
}

// Each refusal of the chat channel asks for its new NAMES, and the budget lets out one line
// per two seconds: past the bound the link counts as lost and comes back later.
TEST_F(IrcFlood, RefusalsThatQueueNamesPastTheBoundLoseTheLink) {
  ASSERT_TRUE(bring_in_channel());
  irc_send_budget_set(IRC_DEFAULT_BUDGET);
  irc_queue_reset(&g_irc.out, clock_ms());
  std::string block;
  for (const char* channel : {"#TalvexLauncher", "#TalvexLauncher-2"}) {
    block += std::string(":irc.test 474 Duke ") + channel + " :banned\r\n";
    block += std::string(":Duke!u@h JOIN :") + channel + "\r\n";
  }
  for (int batch = 0; batch < 100 && g_irc.socket != NET_NO_SOCKET; ++batch) {
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += block;
    if (!client.peer.send_raw(lines)) break;
    pump_irc_until([] { return g_irc.socket == NET_NO_SOCKET; }, 20);
    ASSERT_LE(g_irc.out.lines.size(), 3000u) << "never counted as lost";
  }
  EXPECT_EQ(g_irc.socket, NET_NO_SOCKET);
  EXPECT_TRUE(irc_log_has("!! disconnected from IRC: over 64 KiB waiting to go to the server")) << irc_log_text();
  EXPECT_EQ(irc_reconnect_seconds_left(), 5);
}
