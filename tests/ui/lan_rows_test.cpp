// Rooms on the local network in the screens: the join screen's row and its choice, and
// the IRC lobby's rooms panel listing them first.
#include <gtest/gtest.h>

#include <cstring>

#include "app/settings.h"
#include "irc/irc_session.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "ui/lan_rows.h"

namespace {
// Checks what the screens make of a room on the local network: a line of text, a filled-in join
// form, and an entry at the head of the rooms panel. Rooms, settings, lobby and clock are global
// state, so the fixture resets them on both sides of each test. The rooms used here hold 2 of 8
// players, and a dash stands for an address the room lacks.
LanRoom lan_room(const char* ipv4, const char* ipv6, int port, const char* name, int locked) {
  LanRoom r;
  std::strcpy(r.ipv4, ipv4);
  std::strcpy(r.ipv6, ipv6);
  r.port = port;
  std::strcpy(r.name, name);
  r.locked = locked;
  r.players = 2;
  r.max_players = 8;
  return r;
}

class LanRows : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_set_fake(1000);
    settings_reset_defaults();
    g_lobby = LobbyState();
    lan_rooms_clear();
    g_irc.room_count = 0;
  }
  void TearDown() override {
    lan_rooms_clear();
    g_irc.room_count = 0;
    settings_reset_defaults();
    g_lobby = LobbyState();
    clock_use_real();
  }
};
}  // namespace

TEST_F(LanRows, ARowFillsTheFormAsAPastedAddress) {
  struct Case {
    LanRoom room;
    const char* row;
    int family;
    const char* v4;
    const char* v6;
    const char* port;
  } cases[] = {
      {lan_room("10.77.0.1", "fd77::1", 24000, "Ann", 0), "Ann  2/8  10.77.0.1:24000", 4, "10.77.0.1", "", "24000"},
      {lan_room("-", "fd77::2", 23514, "Bob", 1), "Bob  2/8  [fd77::2]:23514  LOCK", 6, "", "fd77::2", "23514"},
  };
  for (const Case& c : cases) {
    settings_reset_defaults();
    char row[160];
    lan_row_text(c.room, row, sizeof row);
    EXPECT_STREQ(row, c.row);
    lan_row_choose(c.room);
    // A room with both addresses is joined over IPv4 and the IPv6 field stays empty; family 6
    // needs a dash for IPv4.
    EXPECT_EQ(g_settings.join_family, c.family) << c.row;
    EXPECT_STREQ(g_settings.join_ipv4, c.v4);
    EXPECT_STREQ(g_settings.join_ipv6, c.v6);
    EXPECT_STREQ(g_settings.join_lobby_port, c.port);
  }
}

TEST_F(LanRows, RoomsPanelListsLanRoomsFirst) {
  // Added before the LAN room, so insertion order cannot explain the LAN room coming first.
  room_upsert("irc_host", "203.0.113.5", "-", 23514, 0, "duke3d.exe", "-");
  lan_room_upsert(lan_room("10.77.0.1", "-", 24000, "Ann", 1));
  ASSERT_EQ(room_rows_count(), 2);
  // The reference for row 0 may point into this object, so its fields are checked before row 1 is
  // fetched with it.
  RoomEntry scratch;
  const RoomEntry& first = room_row(0, &scratch);
  EXPECT_STREQ(first.nick, "[LAN] Ann");
  EXPECT_STREQ(first.ipv4, "10.77.0.1");
  EXPECT_EQ(first.port, 24000);
  EXPECT_EQ(first.locked, 1);
  EXPECT_STREQ(room_row(1, &scratch).nick, "irc_host");
}
