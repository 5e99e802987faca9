// The query and answer datagrams of rooms on the local network.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lan/lan_wire.h"

namespace {
// After the tag come IPv4, IPv6, port, locked flag, label, mode, players, maximum, executable, map
// and name. Spaces separate the fields, so a space inside one travels as an underscore.
const char kGood[] = "TALVEX-LAN 1 ROOM 10.77.0.1 fd77::1 23514 0 Duke_Nukem Team_DM 2 8 duke3d.exe E1L1.map Ann_B";

// The size is passed along, so a NUL inside the datagram reaches the parser instead of ending the
// text early.
bool read(const std::string& datagram, LanRoom* room) {
  return lan_answer_read(datagram.data(), datagram.size(), room);
}
}  // namespace

TEST(LanWire, OnlyTheExactQueryIsOne) {
  // The query has 18 characters, and the count of 19 keeps the NUL after them. Without the count
  // the string would stop at the NUL and become the valid query.
  const std::string cases[] = {"TALVEX-LAN 1 QUERY\n", "TALVEX-LAN 1 QUER", "talvex-lan 1 query",
                               "TALVEX-LAN 2 QUERY", std::string("TALVEX-LAN 1 QUERY\0", 19), ""};
  EXPECT_TRUE(lan_is_query(LAN_QUERY, LAN_QUERY_LEN));
  for (const std::string& c : cases) EXPECT_FALSE(lan_is_query(c.data(), c.size())) << c;
}

TEST(LanWire, AnswerWrittenIsReadBackWithSpacesRestored) {
  LanRoom room;
  std::strcpy(room.ipv4, "10.77.0.1");
  std::strcpy(room.ipv6, "-");
  room.port = 24000;
  room.locked = 1;
  std::strcpy(room.label, "Duke Nukem 3D");
  std::strcpy(room.mode, "Team Dukematch");
  room.players = 3;
  room.max_players = 8;
  std::strcpy(room.exe, "duke3d_w32.exe");
  // An empty field would leave two spaces in a row, so it is sent as "-". The reader does not turn
  // that back: the map returns as "-", not as an empty string.
  std::strcpy(room.map, "");
  std::strcpy(room.name, "Ann Bee");
  char datagram[LAN_ANSWER_MAX];
  size_t len = lan_answer_write(room, datagram, sizeof datagram);
  EXPECT_EQ(std::string(datagram, len),
            "TALVEX-LAN 1 ROOM 10.77.0.1 - 24000 1 Duke_Nukem_3D Team_Dukematch 3 8 duke3d_w32.exe - Ann_Bee");
  LanRoom back;
  ASSERT_TRUE(lan_answer_read(datagram, len, &back));
  EXPECT_STREQ(back.ipv4, "10.77.0.1");
  EXPECT_EQ(back.port, 24000);
  EXPECT_EQ(back.locked, 1);
  EXPECT_STREQ(back.label, "Duke Nukem 3D");
  EXPECT_STREQ(back.mode, "Team Dukematch");
  EXPECT_EQ(back.players, 3);
  EXPECT_STREQ(back.exe, "duke3d_w32.exe");  // a file name keeps its underscores
  EXPECT_STREQ(back.map, "-");
  EXPECT_STREQ(back.name, "Ann Bee");
}

TEST(LanWire, LongestFieldsStillFitOneAnswer) {
  LanRoom room;
  std::strcpy(room.ipv4, "255.255.255.254");
  std::strcpy(room.ipv6, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe");
  room.port = 65535;
  // The fills stop one byte short of the array, so the terminator must already be there in a fresh
  // LanRoom.
  std::memset(room.label, 'L', sizeof room.label - 1);
  std::memset(room.mode, 'M', sizeof room.mode - 1);
  room.players = 64;
  room.max_players = 64;
  std::memset(room.exe, 'E', sizeof room.exe - 1);
  std::memset(room.map, 'P', sizeof room.map - 1);
  std::memset(room.name, 'N', sizeof room.name - 1);
  char datagram[LAN_ANSWER_MAX];
  size_t len = lan_answer_write(room, datagram, sizeof datagram);
  // A length right at the buffer's limit could mean a cut answer; staying below it shows that the
  // longest fields fit whole.
  EXPECT_LT(len, LAN_ANSWER_MAX - 1);
  LanRoom back;
  EXPECT_TRUE(lan_answer_read(datagram, len, &back));
}

TEST(LanWire, AnswersThatAreNotWholeAndPlausibleAreDropped) {
  const std::string good = kGood;
  // Most refused rows break one rule of an otherwise good answer: 9 players of 8, a locked flag of
  // 2, "2x" as a number, no address in either family. Further fields at the end are accepted, but
  // not past LAN_ANSWER_MAX. The NUL row overwrites byte 30, the first 7 of "fd77::1", and keeps
  // the length.
  struct Case {
    std::string datagram;
    bool read;
  } cases[] = {
      {good, true},
      {good + " later_field", true},
      {"TALVEX-LAN 1 ROOM - fd77::1 23514 0 a b 0 8 x - y", true},
      {"TALVEX-LAN 2 ROOM 10.77.0.1 - 23514 0 a b 2 8 x m n", false},
      {"TALVEX-LAN 1 ROOM - - 23514 0 a b 2 8 x m n", false},
      {"TALVEX-LAN 1 ROOM 10.77.0.1 - 0 0 a b 2 8 x m n", false},
      {"TALVEX-LAN 1 ROOM 10.77.0.1 - 23514 2 a b 2 8 x m n", false},
      {"TALVEX-LAN 1 ROOM 10.77.0.1 - 23514 0 a b 9 8 x m n", false},
      {"TALVEX-LAN 1 ROOM 10.77.0.1 - 23514 0 a b 2 0 x m n", false},
      {"TALVEX-LAN 1 ROOM 10.77.0.1 - 23514 0 a b -1 8 x m n", false},
      {"TALVEX-LAN 1 ROOM 10.77.0.1 - 23514 0 a b 2x 8 x m n", false},
      {"TALVEX-LAN 1 ROOM 10.77.0.1 - 23514 0 a b 2 8 x m", false},
      {"TALVEX-LAN 1 ROOM 10.77.0.1 - 23514 0 a b", false},
      {"TALVEX-LAN 1 ROOM ?.?.?.? fd77::1 23514 0 a b 2 8 x m n", false},
      {good.substr(0, 30) + std::string(1, '\0') + good.substr(31), false},
      {good + " " + std::string(LAN_ANSWER_MAX, 'x'), false},
      {"TALVEX-LAN 1 QUERY", false},
      {"", false},
  };
  for (const Case& c : cases) {
    LanRoom room;
    EXPECT_EQ(read(c.datagram, &room), c.read) << c.datagram.substr(0, 80);
  }
}

TEST(LanWire, RemoteTextIsMasked) {
  LanRoom room;
  // A terminal showing the list would obey these control bytes. Each becomes one "?" and the
  // printable rest stays, so ESC "[2J" after "a" reads "a?[2J".
  ASSERT_TRUE(read("TALVEX-LAN 1 ROOM 10.77.0.1 - 23514 0 a\x1b[2J b 1 8 dn\x07.exe m\x9b n\x1b]0;x", &room));
  EXPECT_STREQ(room.label, "a?[2J");
  EXPECT_STREQ(room.exe, "dn?.exe");
  EXPECT_STREQ(room.map, "m?");
  EXPECT_STREQ(room.name, "n?]0;x");
}
