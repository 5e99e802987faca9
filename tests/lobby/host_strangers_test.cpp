// Connections that never greet, against a live in-process host: how many seats they may
// hold, who makes room for a new one, and that their coming and going is neither logged
// one by one nor broadcast to the players.
#include <string>
#include <vector>

#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "support/private_network.h"

namespace {
using HostStrangers = LobbyHarness;

bool seated(const std::string& address) {
  for (const PlayerSlot& s : g_players.slots) {
    if (s.in_use && address == s.address) return true;
  }
  return false;
}
}  // namespace

TEST_F(HostStrangers, LimitedPerAddressAndTheOldestMakesRoomQuietly) {
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  std::vector<LinePeer> strangers;
  auto arrive = [&](const std::string& source) {
    strangers.push_back(connect_from(source, port));
    frame();
    clock_advance_fake(100);
  };
  arrive("127.0.0.2");
  arrive("127.0.0.2");
  ASSERT_EQ(count_players(), 4);
  // A third from one address waits, unread, until one of the first two has greeted.
  arrive("127.0.0.2");
  EXPECT_EQ(count_players(), 4);
  EXPECT_FALSE(strangers[2].wait_closed(50));
  strangers[0].send_line("HELLO DUKE3DLOBBY/2 Bea 23513 - duke3d_w32.exe");
  ASSERT_TRUE(expect_line(strangers[0], "WELCOME"));
  EXPECT_EQ(count_players(), 5);
  collect(ann, 5);
  // Three more addresses fill the room; the fourth takes the seat of the oldest stranger.
  for (const char* source : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) arrive(source);
  ASSERT_EQ(count_players(), 8);
  arrive("127.0.0.6");
  EXPECT_TRUE(strangers[1].wait_closed(1000)) << "the oldest stranger goes";
  EXPECT_FALSE(strangers[2].wait_closed(50));
  EXPECT_TRUE(seated("127.0.0.6"));
  EXPECT_EQ(count_players(), 8);
  // One closes by itself, the rest run out of greeting time.
  strangers[3].close();
  frame();
  EXPECT_EQ(count_players(), 7);
  clock_advance_fake(15000);
  frame();
  EXPECT_EQ(count_players(), 3);
  std::vector<std::string> seen = collect(ann, 10);
  EXPECT_EQ(count_prefix(seen, "PEERCLR"), 0) << "strangers change no table";
  for (const char* quiet : {"JOINING", "REJECTED", "kicked", "DROPPED", "before greeting"}) {
    EXPECT_EQ(log_count(quiet), 0) << quiet;
  }
  // The summary comes a minute after the first close it counts (the replaced stranger,
  // 15.1 s before the greeting time ran out), with every close in it: one replaced, one
  // closed, four out of time.
  clock_advance_fake(60000 - 15100 - 1);
  frame();
  EXPECT_EQ(log_count("before greeting"), 0);
  clock_advance_fake(1);
  frame();
  EXPECT_TRUE(log_has("-- 6 connections closed before greeting in the last minute --"));
  clock_advance_fake(120000);
  frame();
  EXPECT_EQ(log_count("before greeting"), 1) << "nothing new, no summary";
  ann.send_line("CHAT still here");
  EXPECT_TRUE(expect_line(ann, "CHAT Ann still here"));
}

// A room full of players refuses a new connection with a bare QUIT; the refusal is logged
// once per summary period however often it repeats.
TEST_F(HostStrangers, FullRoomRefusalIsLoggedOncePerPeriod) {
  int port = start_host();
  std::vector<LinePeer> players;
  for (int i = 1; i <= 7; ++i) players.push_back(join(port, "P" + std::to_string(i)));
  for (int i = 0; i < 5; ++i) {
    LinePeer late = connect_from("127.0.0.9", port);
    std::string line;
    ASSERT_TRUE(expect_line(late, "QUIT", &line));
    EXPECT_EQ(line, "QUIT");
    EXPECT_TRUE(late.wait_closed(1000));
  }
  EXPECT_EQ(log_count("-- REJECTED: lobby full --"), 1);
  clock_advance_fake(60000);
  frame();
  EXPECT_TRUE(log_has("-- 5 connections closed before greeting in the last minute --"));
  EXPECT_EQ(count_players(), 8);
}

// Connections that came and went fill the backlog ahead of an honest one: the host takes
// everything waiting within a frame, so the honest greeting is answered in the next.
TEST_F(HostStrangers, AnHonestJoinBehindAStormIsAnsweredAtOnce) {
  int port = start_host();
  std::vector<LinePeer> storm;
  // The listener's backlog holds nine: eight from the storm, then Bea.
  for (int i = 0; i < 8; ++i) storm.push_back(connect_from("127.0.0.2", port));
  for (LinePeer& p : storm) p.close();
  LinePeer bea = connect_from("127.0.0.3", port);
  bea.send_line("HELLO DUKE3DLOBBY/2 Bea 23513 - duke3d_w32.exe");
  frame();
  frame();
  EXPECT_TRUE(bea.wait_line("WELCOME", nullptr, 1000));
  EXPECT_TRUE(seated("127.0.0.3"));
}

// Every address of one IPv6 /64 is one source: a third stranger from it waits like a
// third from one IPv4 address, while another /64 gets in.
TEST_F(HostStrangers, OneIpv6NetworkCountsAsOneAddress) {
  PrivateNetwork net;
  if (!net.ok()) GTEST_SKIP() << "private network namespaces are refused here (run as root)";
  const char* sources[] = {"fd77::2", "fd77::3", "fd77::4", "fd77:0:0:1::2"};
  for (const char* a : sources) ASSERT_TRUE(net.add_ipv6(a)) << a;
  int port = start_host();
  std::vector<LinePeer> strangers;
  for (const char* a : sources) {
    strangers.push_back(connect_from(a, port));
    frame();
  }
  EXPECT_TRUE(seated("fd77::2"));
  EXPECT_TRUE(seated("fd77::3"));
  EXPECT_FALSE(seated("fd77::4")) << "a third from the same /64 waits";
  EXPECT_TRUE(seated("fd77:0:0:1::2"));
  EXPECT_EQ(count_players(), 4);
  strangers[0].close();
  frame();
  frame();
  EXPECT_TRUE(seated("fd77::4")) << "and is seated once one of them goes";
}
