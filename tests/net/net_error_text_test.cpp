// Socket and resolver failures reach the player with their meaning, never as a bare
// number, and fall into the kinds the messages choose their advice by.
#include <gtest/gtest.h>

#include <string>

#include "net/socket_ops.h"

namespace {

TEST(NetErrorText, EveryKindOfFailureIsLabelledWithItsMeaning) {
  NetAddressList none{};
  int name_code = net_resolve("", "80", 0, &none);  // answered without asking a resolver
  ASSERT_NE(name_code, 0);
  struct Case {
    int code;
    NetErrorKind kind;
  };
  const Case cases[] = {
      {net_code_timed_out(), NET_ERR_TIMED_OUT},
      {net_code_host_unreachable(), NET_ERR_UNREACHABLE},
      {net_code_not_supported(), NET_ERR_BAD_ADDRESS},
      {name_code, NET_ERR_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(net_error_kind(c.code), c.kind) << c.code;
    char label[200];
    net_error_label(c.code, label, sizeof label);
    std::string prefix = "err=" + std::to_string(c.code) + ": ";
    std::string text = label;
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_GT(text.size(), prefix.size() + 3) << "no meaning in: " << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
  char label[200];
  net_error_label(0, label, sizeof label);
  EXPECT_STREQ(label, "err=0");
  net_error_label(net_code_timed_out(), label, 12);  // a short field is cut, still ended
  EXPECT_EQ(std::string(label).size(), 11u);
}

TEST(NetErrorText, ARefusedJoinNamesTheRefusal) {
  int err = 0;
  net_socket listener = net_listen_tcp(ADDR_FAMILY_V4, 0, &err);
  ASSERT_NE(listener, NET_NO_SOCKET) << err;
  int port = net_local_port(listener);
  net_close(listener);  // nobody listens there any more
  NetAddressList list{};
  ASSERT_EQ(net_resolve("127.0.0.1", std::to_string(port).c_str(), 4, &list), 0);
  net_socket sock = net_tcp_socket(ADDR_FAMILY_V4, &err);
  ASSERT_NE(sock, NET_NO_SOCKET);
  int r = net_connect_start(sock, &list.items[0], &err);
  if (r == 0) {
    EXPECT_EQ(net_wait_connect(sock, 5000, &err), 0);
  }
  net_close(sock);
  EXPECT_EQ(net_error_kind(err), NET_ERR_REFUSED) << err;
  char label[200];
  net_error_label(err, label, sizeof label);
  EXPECT_NE(std::string(label).find("refused"), std::string::npos) << label;
}

}  // namespace
