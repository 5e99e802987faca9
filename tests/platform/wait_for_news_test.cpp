// The idle window's wait: news for one of the frames' sockets ends it long before its
// longest time, and news never shortens it below its shortest (a busy socket must not make
// the loop spin); no datagram is lost to the reads it lets the frames pass over. Where the
// system cannot wait on sockets, the wait is its shortest.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sleep.h"
#include "platform/socket.h"
#include "platform/udp_probe.h"

namespace {
double wait_ms(uint32_t min_ms, uint32_t max_ms) {
  auto start = std::chrono::steady_clock::now();
  platform_wait_for_news(min_ms, max_ms);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST(WaitForNews, ADatagramEndsTheWaitButNotBeforeItsShortest) {
  int error = 0;
  net_socket rx = udp_bind_any(ADDR_FAMILY_V4, 0, &error);
  ASSERT_NE(rx, NET_NO_SOCKET) << error;
  net_socket tx = udp_bind_any(ADDR_FAMILY_V4, 0, &error);
  ASSERT_NE(tx, NET_NO_SOCKET) << error;
  // A new socket has news of its own (room to send): let it pass, until a wait runs out.
  for (int i = 0; i < 5 && wait_ms(0, 200) < 150; ++i) {
  }
  NetAddress to{};
  to.family = ADDR_FAMILY_V4;
  ASSERT_EQ(net_text_to_raw(ADDR_FAMILY_V4, "127.0.0.1", to.raw), 1);
  to.port = static_cast<uint16_t>(net_local_port(rx));
  char buf[16];
  NetAddress from{};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(net_udp_send_to(tx, &to, "news", 4));
    double spent = wait_ms(40, 20000);
    EXPECT_GE(spent, 35.0);
    EXPECT_LT(spent, 10000.0);
    // News was seen, so the read is made: reading is what lets the socket tell of the next.
    EXPECT_EQ(net_udp_receive_from(rx, buf, sizeof buf, &from), 4);
    EXPECT_EQ(net_udp_receive_from(rx, buf, sizeof buf, &from), -1);
  }
  // A socket found empty may be passed over after a wait without news, but a caller that
  // asks again without waiting is answered by the socket itself.
  wait_ms(0, 100);
  ASSERT_TRUE(net_udp_send_to(tx, &to, "late", 4));
  int got = -1;
  for (int ask = 0; ask < 50 && got < 0; ++ask) {
    got = net_udp_receive_from(rx, buf, sizeof buf, &from);
    if (got < 0 && ask >= 1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(got, 4);
  net_close(tx);
  net_close(rx);
}
