// Connect attempts: the address order, a connect that never completes, refusals and a
// failed lookup. Only loopback addresses are ever dialled.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/status_line.h"
#include "irc/chat_commands.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "net/address_text.h"
#include "platform/clock.h"
#include "platform/sleep.h"
#include "support/silent_resolver.h"

namespace {
// Sets just the last byte, index 3 of an IPv4 address or 15 of an IPv6 one, so (ADDR_FAMILY_V6, 1)
// gives ::1. The order test tells entries apart by that byte.
NetAddress make_address(int family, unsigned char last_byte) {
  NetAddress a = {};
  a.family = family;
  a.raw[family == ADDR_FAMILY_V4 ? 3 : 15] = last_byte;
  return a;
}

// A loopback listener whose accept queue is full: the next connect to it never completes.
class StalledListener {
 public:
  // The port is left 0, so the system picks a free one and getsockname reads it back. On Linux a
  // backlog of 0 still admits one finished connection; filler_ takes that place, and as nothing
  // here calls accept, it stays taken.
  bool open() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&sa), len) != 0 || listen(fd_, 0) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
      return false;
    port_ = ntohs(sa.sin_port);
    return filler_.connect("127.0.0.1", port_);
  }
  int port() const { return port_; }
  ~StalledListener() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  LinePeer filler_;
};
}  // namespace

// The sort keeps the order within each family: V6 1, V4 2, V6 3, V4 4 becomes V4 2, V4 4, V6 1, V6
// 3.
TEST(IrcAddressOrder, Ipv4EntriesComeFirstInResolverOrder) {
  NetAddressList list = {};
  list.items[0] = make_address(ADDR_FAMILY_V6, 1);
  list.items[1] = make_address(ADDR_FAMILY_V4, 2);
  list.items[2] = make_address(ADDR_FAMILY_V6, 3);
  list.items[3] = make_address(ADDR_FAMILY_V4, 4);
  list.count = 4;
  irc_order_addresses(&list);
  ASSERT_EQ(list.count, 4);
  EXPECT_EQ(list.items[0].family, ADDR_FAMILY_V4);
  EXPECT_EQ(list.items[0].raw[3], 2);
  EXPECT_EQ(list.items[1].raw[3], 4);
  EXPECT_EQ(list.items[2].family, ADDR_FAMILY_V6);
  EXPECT_EQ(list.items[2].raw[15], 1);
  EXPECT_EQ(list.items[3].raw[15], 3);
}

TEST_F(IrcTest, NameWithBothFamiliesIsTriedOnIpv4First) {
  // "localhost" resolves to IPv6 and IPv4 only where the hosts file lists both.
  set_irc_server("localhost", 1);
  NetAddressList probe = {};
  if (net_resolve("localhost", "1", 0, &probe) != 0 || probe.count < 2) {
    GTEST_SKIP() << "localhost resolves to a single address here; the order is tested on a list";
  }
  irc_connect_resolved();
  EXPECT_EQ(g_irc.addresses.items[0].family, ADDR_FAMILY_V4);
  EXPECT_TRUE(irc_log_has("[v4] (1/"));
}

TEST_F(ScriptedIrc, StalledConnectMovesToTheNextAddressAfterSixSeconds) {
  StalledListener stalled;
  ASSERT_TRUE(stalled.open());
  int port = server.listen("::1");
  ASSERT_GT(port, 0);
  set_irc_server("127.0.0.1", stalled.port());
  irc_connect_resolved();
  ASSERT_EQ(g_irc.state, IRC_CONNECTING) << irc_log_text();
  EXPECT_STREQ(g_status_line, "IRC: connecting (try 1/1) ...");
  // The second address of a two-address name: the scripted server on ::1.
  NetAddress second = {};
  second.family = ADDR_FAMILY_V6;
  second.raw[15] = 1;
  second.port = static_cast<uint16_t>(port);
  // Both counts have to agree: the list grows from 1 to 2 entries and address_count follows, which
  // gives the (2/2) in the log below.
  g_irc.addresses.items[g_irc.addresses.count++] = second;
  g_irc.address_count = g_irc.addresses.count;

  // At exactly 6000 ms the first attempt is still left running; the 1 ms added below crosses the
  // limit. The fake clock makes this exact and spares the real wait.
  clock_advance_fake(6000);
  irc_poll();
  EXPECT_EQ(g_irc.try_index, 1);
  EXPECT_FALSE(irc_log_has("timed out"));
  clock_advance_fake(1);
  irc_poll();
  EXPECT_TRUE(irc_log_has("!! address timed out after 6s, advancing")) << irc_log_text();
  EXPECT_TRUE(irc_log_has("[v6] (2/2) --"));
  // The poll that gave up the first address has already started the next connect, so it can be
  // accepted here; wait_prefix then polls the session on to its registration.
  client.peer = server.accept();
  ASSERT_TRUE(client.peer.connected());
  ASSERT_TRUE(client.wait_prefix("USER "));
  EXPECT_EQ(g_irc.state, IRC_REGISTERING);
  // try_index runs one ahead of the list index: 1 while items[0] is tried, 2 while items[1] is.
  EXPECT_EQ(g_irc.try_index, 2);
}

TEST_F(IrcTest, StalledLastAddressEndsOffline) {
  StalledListener stalled;
  ASSERT_TRUE(stalled.open());
  set_irc_server("127.0.0.1", stalled.port());
  irc_connect_resolved();
  ASSERT_EQ(g_irc.state, IRC_CONNECTING);
  clock_advance_fake(6001);
  irc_poll();
  EXPECT_EQ(g_irc.state, IRC_OFFLINE);
  EXPECT_TRUE(irc_log_has("!! tried 1 address, not accepted"));
  EXPECT_STREQ(g_status_line, "IRC: all addresses timed out");
  EXPECT_EQ(irc_reconnect_seconds_left(), -1);  // the IRC lobby is not open: no retry
}

// A refused server is tried again with the reconnect delays while the IRC lobby is open,
// and the log points at the settings once.
TEST_F(IrcTest, EveryAddressRefusedIsRetried) {
  // A port that was just free: nothing listens there.
  LineServer probe;
  int port = probe.listen("127.0.0.1");
  probe.close();
  set_irc_server("127.0.0.1", port);
  // A retry is planned only while this screen is open; the stalled test above does not open it and
  // gets -1.
  g_app.screen = IRC_LOBBY;
  irc_connect_resolved();
  ASSERT_TRUE(pump_irc_until([] { return irc_reconnect_seconds_left() > 0; })) << irc_log_text();
  EXPECT_EQ(g_irc.state, IRC_OFFLINE);
  // Some stacks refuse a loopback connect at once, others report it a moment later.
  EXPECT_TRUE(irc_log_has("refused")) << irc_log_text();
  EXPECT_TRUE(irc_log_has("!! tried 1 address, not accepted"));
  EXPECT_FALSE(irc_log_has("tried all 1 addresses"));
  EXPECT_TRUE(irc_log_has("-- reconnecting in 5 s (attempt 1) --")) << irc_log_text();
  EXPECT_STREQ(g_status_line, "IRC: OFFLINE, reconnecting in 5 s (attempt 1)");
  EXPECT_EQ(g_irc.socket, NET_NO_SOCKET);
  // The first delay runs out on the fake clock, the second attempt is refused as well, and the
  // next delay doubles from 5 to 10 s.
  clock_advance_fake(5000);
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("-- reconnecting in 10 s (attempt 2) --"); }))
      << irc_log_text();
  EXPECT_EQ(irc_log_count("[ SETTINGS ] at the top opens the IRC settings"), 1);
}

TEST_F(IrcTest, FailedLookupIsReported) {
  set_irc_server("", 6667);
  irc_connect_resolved();
  EXPECT_EQ(g_irc.state, IRC_OFFLINE);
  EXPECT_TRUE(irc_log_has("!! DNS lookup failed for  (err="));
  EXPECT_TRUE(irc_log_has("!! check the internet connection and the server name on the IRC settings screen."));
  EXPECT_STREQ(g_status_line, "IRC: DNS FAILED");
}

TEST_F(IrcTest, ConnectStartsAFreshLogAndRoomList) {
  irc_log_add("old line");
  g_irc.room_count = 3;
  set_irc_server("", 6667);
  irc_connect_resolved();
  EXPECT_FALSE(irc_log_has("old line"));
  EXPECT_EQ(g_irc.room_count, 0);
  EXPECT_TRUE(irc_log_has("*** connecting to :6667 as Duke ***"));
  EXPECT_TRUE(irc_log_has("-- resolving DNS (window may briefly freeze) --"));
}

TEST_F(IrcTest, SilentServerLookupKeepsFramesGoing) {
  LineServer probe;
  int port = probe.listen("127.0.0.1");
  probe.close();
  set_irc_server("127.0.0.1", port);
  SilentResolver silent;
  // irc_connect is called directly, because irc_connect_resolved would sit waiting for the lookup
  // that silent holds back. silent has to exist before the lookup starts.
  irc_connect();
  for (int i = 0; i < 200; ++i) irc_poll();
  EXPECT_EQ(g_irc.state, IRC_CONNECTING);
  EXPECT_TRUE(irc_log_has("-- resolving DNS (window may briefly freeze) --"));
  EXPECT_FALSE(irc_log_has("-- DNS returned"));
  char input[32] = "hello";
  irc_chat_submit(input);
  EXPECT_TRUE(irc_log_has("-- still connecting (TCP), please wait --"));
  silent.release();
  // Once released, the lookup yields one address whose port is closed, so offline is reached only
  // after the whole path of lookup, connect and refusal has run.
  ASSERT_TRUE(pump_irc_until([] { return g_irc.state == IRC_OFFLINE; })) << irc_log_text();
  EXPECT_TRUE(irc_log_has("-- DNS returned 1 address(es) (IPv4 tried first) --"));
  EXPECT_TRUE(irc_log_has("!! tried 1 address, not accepted"));
}

TEST_F(IrcTest, DisconnectForgetsALookupStillRunning) {
  set_irc_server("127.0.0.1", 6667);
  SilentResolver silent;
  irc_connect();
  // The disconnect comes while the lookup is still held back, so its answer arrives for a session
  // that has already ended.
  irc_disconnect();
  EXPECT_EQ(g_irc.state, IRC_OFFLINE);
  silent.release();
  // An absence can only be shown by waiting: 50 polls with 1 ms of real sleep give the late answer
  // time to come in and be dropped.
  for (int i = 0; i < 50; ++i) {
    irc_poll();
    platform_sleep_ms(1);
  }
  EXPECT_FALSE(irc_log_has("-- DNS returned"));
  EXPECT_EQ(g_irc.socket, NET_NO_SOCKET);
}
