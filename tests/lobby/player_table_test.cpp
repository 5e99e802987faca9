/*
 * Checks slot allocation, counting and the ready test of the player table, with table_init run
 * before and after each test because they all share the global g_players.
 */
#include <gtest/gtest.h>

#include "lobby/player_table.h"

namespace {
struct PlayerTableTest : ::testing::Test {
  void SetUp() override { table_init(); }
  void TearDown() override { table_init(); }
};
}  // namespace

TEST_F(PlayerTableTest, AllocTakesLowestFreeSlotAndRefusesNinth) {
  for (int i = 0; i < MAX_PLAYERS; ++i) EXPECT_EQ(slot_alloc(), i);
  EXPECT_EQ(slot_alloc(), -1);
  slot_free(2);
  EXPECT_EQ(slot_alloc(), 2);
  EXPECT_EQ(g_players.slots[2].sock, NET_NO_SOCKET);
  EXPECT_EQ(count_players(), 8);
}

TEST_F(PlayerTableTest, AllReadyNeedsTwoReadyPlayers) {
  int a = slot_alloc();
  g_players.slots[a].ready = 1;
  // A lone ready player does not count, nor does one ready player beside an unready one.
  EXPECT_FALSE(all_ready());
  int b = slot_alloc();
  EXPECT_FALSE(all_ready());
  g_players.slots[b].ready = 1;
  EXPECT_TRUE(all_ready());
  table_clear();
  EXPECT_EQ(count_players(), 0);
}
