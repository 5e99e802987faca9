#include <gtest/gtest.h>

#include "support/line_peer.h"

// The scripted peers other tests rely on must frame lines the way the launcher does.
TEST(TestSupport, LinePeerSplitsLinesAndSeesClose) {
  LineServer server;
  int port = server.listen("127.0.0.1");
  ASSERT_GT(port, 0);
  LinePeer client;
  ASSERT_TRUE(client.connect("127.0.0.1", port));
  LinePeer accepted = server.accept();
  ASSERT_TRUE(accepted.connected());
  ASSERT_TRUE(client.send_raw("A\r\n\r\nB\nC"));
  std::string line;
  ASSERT_TRUE(accepted.read_line(&line));
  EXPECT_EQ(line, "A");
  ASSERT_TRUE(accepted.wait_line("B", &line));
  client.close();
  EXPECT_TRUE(accepted.wait_closed());
}
