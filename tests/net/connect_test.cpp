/*
 * Exercises the socket calls against real loopback sockets: connecting and waiting, listening,
 * accepting, polling, sending, receiving, port checks, name lookup and error kinds. The connect
 * tests share one path: make a socket, start the connect, wait only when the start returned 0,
 * then judge by the return value and err. round_trip takes a single connection from listener to
 * close and runs once per address family. The pump counter is shared state, so the test that reads
 * it resets it and removes its hook afterwards.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/window_hooks.h"
#include "net/address_text.h"
#include "net/socket_io.h"
#include "net/socket_ops.h"
#include "net_test_support.h"

namespace {

int g_pumps = 0;

NetAddress loopback_v4(int port) {
  NetAddress addr = {};
  addr.family = ADDR_FAMILY_V4;
  text_to_addr(ADDR_FAMILY_V4, "127.0.0.1", addr.raw);
  // Ports stay in host byte order here, the same form net_local_port returns and round_trip
  // compares as decimal text.
  addr.port = static_cast<uint16_t>(port);
  return addr;
}

// A port on 127.0.0.1 that nobody listens on (bound once, then released).
int closed_port() {
  // Port 0 lets the kernel choose a free port, so the number has to be read back before the close.
  net_socket s = net_listen_tcp(ADDR_FAMILY_V4, 0, nullptr);
  int port = net_local_port(s);
  net_close(s);
  return port;
}

// A listener on 127.0.0.1 that never accepts, with backlog 0.
int silent_listener(int* port) {
  // Raw calls are used because net_listen_tcp takes no backlog, and the timeout test needs a queue
  // that fills quickly.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still 0 from the initializer, so bind picks a free port. On failure the descriptor
  // is closed here and *port is left untouched.
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  *port = net_local_port(fd);
  // The caller owns this descriptor and closes it.
  return fd;
}

}  // namespace

TEST(WaitConnect, RefusedPortReportsRefusalBeforeTimeout) {
  NetAddress addr = loopback_v4(closed_port());
  int err = 0;
  net_socket s = net_tcp_socket(ADDR_FAMILY_V4, &err);
  ASSERT_GE(s, 0);
  // The wait is far longer than a refusal takes: a verdict of "refused" rather than
  // "timed out" shows the refusal ended it.
  int started = net_connect_start(s, &addr, &err);
  // A start of 0 means the attempt is still running; a negative value means it failed at once with
  // err already set. Loopback may refuse either way, so the wait is conditional, but both paths
  // must leave the refusal in err.
  if (started == 0) {
    EXPECT_EQ(net_wait_connect(s, 60000, &err), 0);
  }
  EXPECT_NE(started, 1);
  EXPECT_EQ(net_error_kind(err), NET_ERR_REFUSED) << err;
  net_close(s);
}

// Connections beyond a full accept queue get no answer at all: the wait runs out in
// 100 ms slices, keeps the window alive between them and reports the timeout code.
TEST(WaitConnect, SilentPortTimesOutAndPumpsWindow) {
  int port = 0;
  int listener = silent_listener(&port);
  ASSERT_GE(listener, 0);
  NetAddress addr = loopback_v4(port);
  std::vector<net_socket> fillers;
  net_socket pending = NET_NO_SOCKET;
  // Each connection that succeeds takes room in the accept queue, which nobody empties. The first
  // attempt still unanswered after 200 ms becomes pending; the others are kept in fillers and
  // closed at the end. Sixteen tries bound the loop.
  for (int i = 0; i < 16 && pending < 0; ++i) {
    int err = 0;
    net_socket s = net_tcp_socket(ADDR_FAMILY_V4, &err);
    ASSERT_GE(s, 0);
    int started = net_connect_start(s, &addr, &err);
    if (started == 0 && net_wait_connect(s, 200, &err) == 0 && err == net_code_timed_out()) {
      pending = s;
    } else {
      fillers.push_back(s);
    }
  }
  ASSERT_GE(pending, 0) << "the accept queue never filled";

  // Reset right before the measured wait, so the count covers that wait alone.
  g_pumps = 0;
  window_hooks_install({[] { ++g_pumps; }, nullptr, nullptr});
  int err = 0;
  EXPECT_EQ(net_wait_connect(pending, 350, &err), 0);
  // Removed before the checks, so waits in later tests no longer reach this counter.
  window_hooks_install({nullptr, nullptr, nullptr});
  EXPECT_EQ(err, net_code_timed_out());
  EXPECT_EQ(net_error_kind(err), NET_ERR_TIMED_OUT);
  EXPECT_EQ(g_pumps, 4);  // the whole wait ran, in slices of 100, 100, 100 and 50 ms
  // Running out of time does not end the attempt: the check still gives 0, neither connected (1)
  // nor failed, and the socket remains the caller's to close.
  EXPECT_EQ(net_connect_check(pending, &err), 0);

  net_close(pending);
  for (net_socket s : fillers) net_close(s);
  close(listener);
}

TEST(WaitConnect, WithoutErrorPointerStillGivesVerdict) {
  NetAddress addr = loopback_v4(closed_port());
  net_socket s = net_tcp_socket(ADDR_FAMILY_V4, nullptr);
  // Both calls get a null error pointer and must still return their verdict. If the refusal
  // arrives at the start, there is nothing left to wait for.
  if (net_connect_start(s, &addr, nullptr) == 0) {
    EXPECT_EQ(net_wait_connect(s, 1000, nullptr), 0);
  }
  net_close(s);
}

namespace {

// Listener, resolve, connect, accept and one line each way, for one family.
void round_trip(int family, const char* host, const char* expected_peer) {
  // Returns void because the ASSERT macros and GTEST_SKIP leave by a plain return. They leave only
  // this helper, so the tests calling it do nothing afterwards.
  int err = 0;
  net_socket listener = net_listen_tcp(family, 0, &err);
  // A machine without IPv6 skips the test, while a failing IPv4 listener is a real failure.
  if (listener < 0 && family == ADDR_FAMILY_V6) GTEST_SKIP() << "no IPv6 here: " << err;
  ASSERT_GE(listener, 0) << err;
  std::string port = std::to_string(net_local_port(listener));

  NetAddressList list;
  // The lookup takes 4 or 6 for the address family, not the ADDR_FAMILY constants. A numeric host
  // must give exactly one entry.
  ASSERT_EQ(net_resolve(host, port.c_str(), family == ADDR_FAMILY_V6 ? 6 : 4, &list), 0);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.items[0].family, family);
  EXPECT_EQ(std::to_string(list.items[0].port), port);

  net_socket client = net_tcp_socket(family, &err);
  ASSERT_GE(client, 0);
  int started = net_connect_start(client, &list.items[0], &err);
  ASSERT_GE(started, 0) << err;
  if (started == 0) {
    ASSERT_EQ(net_wait_connect(client, 2000, &err), 1) << err;
  }
  EXPECT_EQ(err, 0);
  EXPECT_EQ(net_connect_check(client, &err), 1);
  EXPECT_EQ(net_set_nodelay(client), 0);

  net_socket socks[3] = {NET_NO_SOCKET, listener, client};
  // Filled with 9 so that a 0 afterwards proves the poll wrote the entry, even for the slot
  // without a socket. The listener alone is ready, since a connection waits on it and the client
  // has received nothing.
  int ready[3] = {9, 9, 9};
  EXPECT_EQ(net_poll_readable(socks, 3, ready), 1);
  EXPECT_EQ(ready[0], 0);
  EXPECT_EQ(ready[1], 1);
  EXPECT_EQ(ready[2], 0);

  char peer_text[65] = "unset";
  net_socket peer = net_accept(listener, peer_text, sizeof(peer_text));
  ASSERT_GE(peer, 0);
  EXPECT_STREQ(peer_text, expected_peer);
  // The only waiting connection has been taken, so a second accept must return at once instead of
  // blocking.
  EXPECT_EQ(net_accept(listener, peer_text, sizeof(peer_text)), NET_NO_SOCKET);

  EXPECT_EQ(net_sendf(client, "HELLO %d", 1), 0);
  LineReader reader = {};
  LineSink::lines().clear();
  // The line may need a moment to arrive, so polling repeats up to 100 times. The wait on the
  // listener is just a short pause of at most 5 ms, and its result is ignored.
  for (int i = 0; i < 100 && LineSink::lines().empty(); ++i) {
    ASSERT_EQ(line_reader_poll(peer, reader.buffer, &reader.count, LineSink::handler, 0), 0);
    if (LineSink::lines().empty()) net_wait_connect(listener, 5, nullptr);
  }
  EXPECT_EQ(LineSink::lines(), std::vector<std::string>{"HELLO 1"});

  char buf[8];
  int would_block = 0;
  // -1 with would_block set means no data yet on an open connection; 0 means the peer has closed.
  EXPECT_EQ(net_recv(client, buf, sizeof(buf), &would_block), -1);
  EXPECT_EQ(would_block, 1);
  net_close(peer);
  // The close may not be visible immediately, so -1 is accepted here as long as would_block
  // explains it.
  for (int i = 0; i < 100; ++i) {
    int r = net_recv(client, buf, sizeof(buf), &would_block);
    if (r == 0) break;
    ASSERT_EQ(would_block, 1);
    net_wait_connect(listener, 5, nullptr);
  }
  // End of stream is lasting: another read gives 0 again. This also fails if the loop above ran
  // out without seeing the close.
  EXPECT_EQ(net_recv(client, buf, sizeof(buf), &would_block), 0);
  net_close(client);
  net_close(listener);
}

}  // namespace

TEST(SocketOps, LoopbackRoundTripV4) { round_trip(ADDR_FAMILY_V4, "127.0.0.1", "127.0.0.1"); }

TEST(SocketOps, LoopbackRoundTripV6) { round_trip(ADDR_FAMILY_V6, "::1", "::1"); }

TEST(SocketOps, ListenerSecondBindOnSamePortFails) {
  int err = 0;
  net_socket first = net_listen_tcp(ADDR_FAMILY_V4, 0, &err);
  ASSERT_GE(first, 0);
  // Cleared so that a nonzero value below can only come from the second bind.
  err = 0;
  EXPECT_EQ(net_listen_tcp(ADDR_FAMILY_V4, net_local_port(first), &err), NET_NO_SOCKET);
  EXPECT_NE(err, 0);
  // 7 is not an address family the listener supports, so it yields no socket.
  EXPECT_EQ(net_listen_tcp(7, 0, &err), NET_NO_SOCKET);
  net_close(first);
}

TEST(SocketOps, UdpPortBusyWhileBound) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
  int port = net_local_port(fd);
  // The port is held by the raw socket above, so both forms of the check must report it busy;
  // net_udp_port_check also gives the reason in err.
  EXPECT_FALSE(net_udp_port_free(port));
  int err = 0;
  EXPECT_EQ(net_udp_port_check(ADDR_FAMILY_V4, port, &err), 0);
  EXPECT_NE(err, 0);
  close(fd);
  EXPECT_TRUE(net_udp_port_free(port));
}

TEST(SocketOps, ErrorKinds) {
  struct {
    int code;
    NetErrorKind kind;
  } const cases[] = {
      {ECONNREFUSED, NET_ERR_REFUSED},      {ETIMEDOUT, NET_ERR_TIMED_OUT},
      {ENETUNREACH, NET_ERR_UNREACHABLE},   {EHOSTUNREACH, NET_ERR_UNREACHABLE},
      {EADDRNOTAVAIL, NET_ERR_BAD_ADDRESS}, {EAFNOSUPPORT, NET_ERR_BAD_ADDRESS},
      {EINVAL, NET_ERR_BAD_ADDRESS},        {EAI_NONAME, NET_ERR_NAME_NOT_FOUND},
      {EAI_NODATA, NET_ERR_NAME_NOT_FOUND}, {EAI_AGAIN, NET_ERR_NAME_NOT_FOUND},
      {EAI_FAIL, NET_ERR_NAME_NOT_FOUND},   {EPERM, NET_ERR_OTHER},
      {0, NET_ERR_OTHER},
  };
  // errno values and resolver codes share one int. They do not collide because the EAI codes are
  // negative in glibc. Codes without a kind of their own, such as EPERM and 0, fall to
  // NET_ERR_OTHER.
  for (const auto& c : cases) EXPECT_EQ(net_error_kind(c.code), c.kind) << c.code;
  EXPECT_EQ(net_error_kind(net_code_timed_out()), NET_ERR_TIMED_OUT);
  EXPECT_EQ(net_error_kind(net_code_host_unreachable()), NET_ERR_UNREACHABLE);
}

TEST(SocketOps, ResolveEmptyHostIsNameNotFound) {
  NetAddressList list;
  int r = net_resolve("", "1", 0, &list);
  EXPECT_LT(r, 0);
  EXPECT_EQ(net_error_kind(r), NET_ERR_NAME_NOT_FOUND);
  // A failed lookup leaves the count at 0, so a loop over the list does nothing.
  EXPECT_EQ(list.count, 0);
}
