#include <gtest/gtest.h>

#include <string>

#include "lobby/lobby_harness.h"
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

// A client ignores a host line with a field longer than its buffer, instead of cutting it
// and reading its rest as the next field.
TEST(PeerInput, OverLongFieldsMakeHostLinesInvalid) {
  table_init();
  g_lobby = LobbyState{};
  const std::string e64(64, 'e');
  for (std::string line : {"PEER 3 " + std::string(24, 'N') + " 192.0.2.4 23000 1 - 0 0 x.exe",
                           std::string("PEER 3 Eve 192.0.2.4 23000 1 1234567890123456789 0 0 x.exe"),
                           "PEER 3 Eve 192.0.2.4 23000 1 - 0 0 " + e64}) {
    client_handle_line(0, &line[0]);
    EXPECT_FALSE(g_players.slots[3].in_use) << line;
  }
  for (std::string line : {"HOSTEXE " + e64, "GAMEMODE " + e64}) client_handle_line(0, &line[0]);
  EXPECT_STREQ(g_lobby.room_exe, "");
  EXPECT_STREQ(g_lobby.game_mode, "");
  std::string word = "MAPABORTXXXXXXXXX busy";  // no command, however it starts
  client_handle_line(0, &word[0]);
  table_init();
}

namespace {
struct OverLongHello : LobbyHarness {};
}  // namespace

// The host ignores a HELLO with an over-long field (a 19-digit address once became the
// executable "6789"); the same player greeting properly is seated with what it sent.
TEST_F(OverLongHello, IsIgnoredWholeAndTheRightOneSeats) {
  int port = start_host();
  LinePeer eve;
  ASSERT_TRUE(eve.connect("127.0.0.1", port));
  frame();
  eve.send_line("HELLO DUKE3DLOBBY/2 Eve 23513 1234567890123456789 duke3d_w32.exe");
  for (const std::string& l : collect(eve, 10)) EXPECT_NE(l.rfind("WELCOME", 0), 0u) << l;
  eve.send_line("HELLO DUKE3DLOBBY/2 Eve 23513 - duke3d_w32.exe");
  ASSERT_TRUE(expect_line(eve, "WELCOME"));
  bool seated = false;
  for (const PlayerSlot& s : g_players.slots) {
    seated = seated || (s.in_use && std::string(s.name) == "Eve" && std::string(s.exe) == "duke3d_w32.exe");
  }
  EXPECT_TRUE(seated) << table_text();
}
