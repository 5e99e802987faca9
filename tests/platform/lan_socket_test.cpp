// The LAN sockets and interface list of the platform layer on this computer itself (the
// Windows build runs these under Wine).
#include <gtest/gtest.h>

#include <string>

#include "platform/lan_socket.h"

// Multicast to ff02::1 leaves by the interface its scope id names: an IPv6 interface
// without one is never asked.
TEST(LanSocket, InterfacesCarryWhatAskingNeeds) {
  LanInterface ifs[64];
  int n = lan_interfaces(ifs, 64);
  for (int i = 0; i < n; ++i) {
    char text[64] = "?";
    net_raw_to_text(ifs[i].family, ifs[i].address, text, sizeof text);
    SCOPED_TRACE(text);
    if (ifs[i].family == ADDR_FAMILY_V6) {
      EXPECT_NE(ifs[i].index, 0u);
      EXPECT_GE(ifs[i].prefix_length, 1);
      EXPECT_LE(ifs[i].prefix_length, 128);
    } else {
      EXPECT_EQ(ifs[i].family, ADDR_FAMILY_V4);
      EXPECT_GE(ifs[i].prefix_length, 1);
      EXPECT_LE(ifs[i].prefix_length, 32);
    }
  }
}

// A second program can take the same port (both hear a broadcast), and a datagram longer
// than the buffer is reported as longer, with its sender.
TEST(LanSocket, PortIsSharedAndALongDatagramShowsItsCut) {
  int error = 0;
  net_socket listener = lan_udp_open(ADDR_FAMILY_V4, 0, &error);
  ASSERT_NE(listener, NET_NO_SOCKET) << error;
  int port = net_local_port(listener);
  ASSERT_GT(port, 0);
  net_socket beside = lan_udp_open(ADDR_FAMILY_V4, port, &error);
  EXPECT_NE(beside, NET_NO_SOCKET) << error;
  if (beside != NET_NO_SOCKET) net_close(beside);

  net_socket sender = lan_udp_open(ADDR_FAMILY_V4, 0, &error);
  ASSERT_NE(sender, NET_NO_SOCKET) << error;
  NetAddress to{};
  to.family = ADDR_FAMILY_V4;
  ASSERT_EQ(net_text_to_raw(ADDR_FAMILY_V4, "127.0.0.1", to.raw), 1);
  to.port = static_cast<uint16_t>(port);
  struct Case {
    size_t sent;
    int read;
  } cases[] = {{40, 11}, {10, 10}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    std::string datagram(c.sent, 'q');
    ASSERT_EQ(lan_udp_send(sender, &to, 0, datagram.data(), datagram.size(), &error), 1) << error;
    // The ceiling only stops a hung test.
    ASSERT_EQ(net_wait_readable(listener, 5000), 1);
    char buf[10];
    NetAddress from{};
    unsigned scope = 99;
    EXPECT_EQ(lan_udp_receive(listener, buf, sizeof buf, &from, &scope, &error), c.read);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(scope, 0u);
    EXPECT_EQ(from.family, ADDR_FAMILY_V4);
    EXPECT_EQ(from.port, net_local_port(sender));
  }
  // Nothing more waits: -1 with no error.
  char buf[10];
  NetAddress from{};
  unsigned scope = 0;
  EXPECT_EQ(lan_udp_receive(listener, buf, sizeof buf, &from, &scope, &error), -1);
  EXPECT_EQ(error, 0);
  net_close(sender);
  net_close(listener);
}
