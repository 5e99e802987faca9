// A busy channel on a real InspIRCd: 299 scripted clients and the session. InspIRCd packs
// NAMES into lines of about 508 bytes and marks founders ~ and admins &; the users panel
// counts everyone, lists whole names without their marks, and drops those who PART.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "irc/inspircd_server.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "ui/screens/irc_lobby_screen.h"

namespace {
constexpr int kPoolSize = 299;

std::string pool_nick(int i) {
  char nick[16];
  std::snprintf(nick, sizeof nick, "Player%03d", i);  // 9 characters, the server's limit
  return nick;
}

// Registers every client first and joins them after: the server answers a JOIN before the
// welcome with "not registered".
bool fill_channel(InspircdServer& server, std::vector<PeerLines>* pool, const std::string& channel) {
  for (int i = 0; i < kPoolSize; ++i) {
    PeerLines& client = (*pool)[i];
    if (!client.peer.connect("127.0.0.1", server.port())) return false;
    client.send("NICK " + pool_nick(i));
    client.send("USER p 0 * :pool");
  }
  for (int i = 0; i < kPoolSize; ++i) {
    if (!(*pool)[i].wait_containing(" 001 " + pool_nick(i), 10000)) return false;
  }
  for (int i = 0; i < kPoolSize; ++i) {
    PeerLines& client = (*pool)[i];
    client.send("JOIN " + channel);
    if (!client.wait_containing(" 366 " + pool_nick(i), 10000)) return false;
    client.lines.clear();  // the others' JOINs are read as they come, not kept
  }
  return true;
}
}  // namespace

class E2eInspircdNames : public IrcTest {
 protected:
  InspircdServer server;

  void SetUp() override {
    IrcTest::SetUp();
    if (!InspircdServer::available()) GTEST_SKIP() << "inspircd is not installed (package inspircd)";
    ASSERT_TRUE(server.start()) << "inspircd did not start\n" << server.log_text();
    set_irc_server("127.0.0.1", server.port());
  }
};

TEST_F(E2eInspircdNames, ThreeHundredInChannelWithMarksStrippedAndPartsRemoved) {
  std::vector<PeerLines> pool(kPoolSize);
  ASSERT_TRUE(fill_channel(server, &pool, "#TalvexLauncher")) << server.log_text();
  // The first to join holds the channel and hands out the founder and admin marks.
  PeerLines& op = pool[0];
  op.send("MODE #TalvexLauncher +qa Player001 Player002");
  ASSERT_TRUE(op.wait_containing("MODE #TalvexLauncher +qa Player001 "));
  // What the server sends for such a channel: NAMES lines close to the 512-byte limit.
  op.lines.clear();
  op.send("NAMES #TalvexLauncher");
  ASSERT_TRUE(op.wait_containing(" 366 Player000"));
  size_t longest = 0;
  for (const std::string& line : op.lines) {
    if (line.find(" 353 ") != std::string::npos) longest = std::max(longest, line.size() + 2);
  }
  EXPECT_GE(longest, 480u);
  EXPECT_TRUE(op.has_containing("~Player001"));
  EXPECT_TRUE(op.has_containing("&Player002"));

  irc_connect();
  ASSERT_TRUE(pump_irc_until([] { return irc_member_count() >= kPoolSize + 1; }, 10000)) << irc_log_text();
  EXPECT_EQ(irc_member_count(), kPoolSize + 1);
  char caption[40];
  irc_users_caption(caption, sizeof caption);
  EXPECT_STREQ(caption, "300 in channel");
  for (int i = 0; i < kPoolSize; ++i) EXPECT_GE(user_find(pool_nick(i).c_str()), 0) << pool_nick(i);
  EXPECT_GE(user_find("Duke"), 0);
  for (int i = 0; i < g_irc.user_count; ++i) {
    char first = g_irc.users[i][0];
    EXPECT_TRUE(first != '~' && first != '&' && first != '@') << g_irc.users[i];
  }

  pool[1].send("PART #TalvexLauncher :bye");
  pool[2].send("PART #TalvexLauncher");
  ASSERT_TRUE(pump_irc_until([] { return irc_member_count() == kPoolSize - 1; }, 5000)) << irc_log_text();
  EXPECT_EQ(user_find("Player001"), -1);
  EXPECT_EQ(user_find("Player002"), -1);
  EXPECT_GE(user_find("Player003"), 0);
}
