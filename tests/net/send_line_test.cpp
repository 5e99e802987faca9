/*
 * Checks the exact bytes the line senders put on the wire and how sending fails. The line tests
 * write into one end of a stream pair and drain the other, so line endings, replaced breaks and
 * cut lengths are all visible. The last test uses net_send_all over TCP with a peer that first
 * does not read and then is gone.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "net/socket_io.h"
#include "net/socket_ops.h"
#include "net_test_support.h"

namespace {

// Turns its arguments into the va_list net_vsendf_line expects. The 1 selects the IRC form, which
// ends in CR LF where net_sendf ends in LF.
int irc_line_to(net_socket sock, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = net_vsendf_line(sock, 1, fmt, ap);
  va_end(ap);
  return r;
}

}  // namespace

TEST(SendLine, LobbyAndIrcLinesEndAndReplaceBreaks) {
  StreamPair pair;
  EXPECT_EQ(net_sendf(pair.a, "%s", ""), 0);
  EXPECT_EQ(pair.read_all_available(), "\n");
  EXPECT_EQ(irc_line_to(pair.a, "%s", ""), 0);
  EXPECT_EQ(pair.read_all_available(), "\r\n");
  // Each CR or LF in the text becomes one space, so one call stays one line: the trailing CR LF
  // turns into two spaces before the real line end.
  EXPECT_EQ(net_sendf(pair.a, "SAY %s", "a\rb\nc\r\n"), 0);
  EXPECT_EQ(pair.read_all_available(), "SAY a b c  \n");
  EXPECT_EQ(irc_line_to(pair.a, "PRIVMSG #x :%s", "one\ntwo"), 0);
  EXPECT_EQ(pair.read_all_available(), "PRIVMSG #x :one two\r\n");
}

TEST(SendLine, LongTextIsCutNeverSplit) {
  StreamPair pair;
  std::string text(700, 'i');
  EXPECT_EQ(irc_line_to(pair.a, "%s", text.c_str()), 0);
  std::string wire = pair.read_all_available();
  // 596 characters plus CR LF. The text is cut early enough that the line end always fits.
  EXPECT_EQ(wire.size(), 598u);
  EXPECT_EQ(wire, std::string(596, 'i') + "\r\n");

  std::string lobby(30000, 'l');
  EXPECT_EQ(net_sendf(pair.a, "%s", lobby.c_str()), 0);
  wire = pair.read_all_available();
  // Same rule with the one-byte ending: 24573 characters plus LF.
  EXPECT_EQ(wire.size(), 24574u);
  EXPECT_EQ(wire, std::string(24573, 'l') + "\n");
}

TEST(SendLine, NoSocketFailsWithoutSending) {
  EXPECT_EQ(net_sendf(NET_NO_SOCKET, "x"), -1);
  EXPECT_EQ(irc_line_to(NET_NO_SOCKET, "x"), -1);
  EXPECT_EQ(net_send_all(NET_NO_SOCKET, "x", 1), -1);
}

// A loopback peer that accepts but never reads: once both buffers are full the sender
// gives up after its retry window instead of hanging.
TEST(SendAll, PeerThatNeverReadsFailsAfterRetryWindow) {
  int err = 0;
  net_socket listener = net_listen_tcp(ADDR_FAMILY_V4, 0, &err);
  ASSERT_GE(listener, 0) << err;
  NetAddressList list;
  ASSERT_EQ(net_resolve("127.0.0.1", std::to_string(net_local_port(listener)).c_str(), 4, &list), 0);
  ASSERT_EQ(list.count, 1);
  net_socket client = net_tcp_socket(ADDR_FAMILY_V4, &err);
  ASSERT_GE(client, 0);
  int small = 4096;
  // A small send buffer makes the socket fill long before the 8 MiB below are taken.
  setsockopt(client, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  ASSERT_GE(net_connect_start(client, &list.items[0], &err), 0);
  ASSERT_EQ(net_wait_connect(client, 2000, &err), 1) << err;
  net_socket peer = NET_NO_SOCKET;
  // net_accept does not wait for a connection, so it is tried up to 200 times.
  for (int i = 0; i < 200 && peer < 0; ++i) {
    peer = net_accept(listener, nullptr, 0);
    if (peer < 0) net_wait_connect(client, 5, nullptr);
  }
  ASSERT_GE(peer, 0);
  setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));

  std::vector<char> big(8 << 20, 'b');
  // Returning at all is the point (bench/net_waits_bench measures how long it takes).
  EXPECT_EQ(net_send_all(client, big.data(), static_cast<int>(big.size())), -1);

  // The peer vanishes: sending must fail quietly, never raise SIGPIPE.
  struct sigaction old_action, default_action = {};
  // The default action for SIGPIPE ends the process, so a raised signal could not go unnoticed.
  // The previous action is restored below.
  default_action.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &default_action, &old_action);
  net_close(peer);
  // The first send after a reset may report only the reset; SIGPIPE belongs to a later one, so a
  // single try would not be enough.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(net_send_all(client, "x\n", 2), -1);
  sigaction(SIGPIPE, &old_action, nullptr);
  net_close(client);
  net_close(listener);
}
