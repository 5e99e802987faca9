// The asker's list: one room per host across families, forgotten after ten silent seconds.
#include <gtest/gtest.h>

#include <cstring>

#include "lan/lan_rooms.h"
#include "platform/clock.h"

namespace {
LanRoom room(const char* ipv4, const char* ipv6, int port, int players) {
  LanRoom r;
  std::strcpy(r.ipv4, ipv4);
  std::strcpy(r.ipv6, ipv6);
  r.port = port;
  r.players = players;
  r.max_players = 8;
  return r;
}

class LanRoomsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_set_fake(1000);
    lan_rooms_clear();
  }
  void TearDown() override {
    lan_rooms_clear();
    clock_use_real();
  }
};
}  // namespace

TEST_F(LanRoomsTest, OneHostHeardOnBothFamiliesIsOneRoom) {
  lan_room_upsert(room("10.77.0.1", "-", 23514, 1));         // the IPv4 answer (from 10.77.0.1)
  lan_room_upsert(room("10.77.0.1", "fd77::1", 23514, 2));   // the IPv6 answer claims both
  lan_room_upsert(room("-", "fd77::1", 23514, 2));           // a later IPv6-only view
  lan_room_upsert(room("10.77.0.1", "fd77::1", 24000, 1));   // a second host on that computer
  lan_room_upsert(room("-", "fd77::3", 23514, 1));           // an IPv6-only host
  ASSERT_EQ(g_lan_rooms.count, 3);
  EXPECT_STREQ(g_lan_rooms.rooms[0].ipv4, "10.77.0.1");
  EXPECT_STREQ(g_lan_rooms.rooms[0].ipv6, "fd77::1");
  EXPECT_EQ(g_lan_rooms.rooms[0].players, 2);
  EXPECT_EQ(g_lan_rooms.rooms[1].port, 24000);
  char endpoint[96];
  lan_room_endpoint(g_lan_rooms.rooms[2], endpoint, sizeof endpoint);
  EXPECT_STREQ(endpoint, "[fd77::3]:23514");
  lan_room_endpoint(g_lan_rooms.rooms[0], endpoint, sizeof endpoint);
  EXPECT_STREQ(endpoint, "10.77.0.1:23514");
}

TEST_F(LanRoomsTest, RoomsNotHeardForTenSecondsDisappear) {
  lan_room_upsert(room("10.77.0.1", "-", 23514, 1));
  clock_advance_fake(2000);
  lan_room_upsert(room("10.77.0.2", "-", 23514, 1));
  clock_advance_fake(8001);  // first: 10.001 s, second: 8.001 s
  lan_rooms_expire();
  ASSERT_EQ(g_lan_rooms.count, 1);
  EXPECT_STREQ(g_lan_rooms.rooms[0].ipv4, "10.77.0.2");
  lan_room_upsert(room("10.77.0.2", "-", 23514, 1));  // heard again: the clock starts over
  clock_advance_fake(9000);
  lan_rooms_expire();
  EXPECT_EQ(g_lan_rooms.count, 1);
}

TEST_F(LanRoomsTest, AFullListTakesNoMoreRooms) {
  for (int i = 0; i < LAN_MAX_ROOMS + 5; ++i) lan_room_upsert(room("10.77.0.1", "-", 1000 + i, 1));
  EXPECT_EQ(g_lan_rooms.count, LAN_MAX_ROOMS);
}
