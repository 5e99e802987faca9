#include <gtest/gtest.h>

#include <string>

#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"

// A PEER line whose game port no game can use is ignored whole: nothing of it reaches the
// table (and so netlist.txt).
TEST(PeerInput, OutOfRangeGamePortIsIgnored) {
  table_init();
  g_lobby = LobbyState{};
  struct Case {
    const char* port;
    bool kept;
  } cases[] = {{"99999999", false}, {"0", false}, {"-5", false}, {"65536", false},
               {"1", true},         {"65535", true}};
  for (const Case& c : cases) {
    table_init();
    std::string line = std::string("PEER 3 Eve ::ffff:203.0.113.5 ") + c.port + " 0 - 0 0 x.exe";
    client_handle_line(0, &line[0]);
    EXPECT_EQ(g_players.slots[3].in_use != 0, c.kept) << c.port;
  }
  table_init();
}

TEST(PeerInput, MapNamesWithControlCharactersAreUnsafe) {
  for (const char* bad : {"a\x01.map", "e1l1\x1b.map", "tab\t.map", "del\x7f.map"}) {
    EXPECT_FALSE(is_safe_map_name(bad)) << bad;
  }
  for (const char* good : {"", "E1L1.MAP", "caf\xc3\xa9.map"}) EXPECT_TRUE(is_safe_map_name(good));
}
