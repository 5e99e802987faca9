#pragma once
// The two datagrams of rooms on the local network. A query is exactly LAN_QUERY (magic
// word, protocol version, the word QUERY). An answer is one datagram of at most
// LAN_ANSWER_MAX bytes: "TALVEX-LAN 1 ROOM " and the room text of a "!ROOM" announcement
// (addresses, lobby port, lock, label, mode), followed by PLAYERS MAX EXE MAP NAME, each
// one word. Fields a later version adds go after these and are ignored here.
#include <cstddef>
#include <cstdint>

constexpr char LAN_QUERY[] = "TALVEX-LAN 1 QUERY";
constexpr size_t LAN_QUERY_LEN = sizeof(LAN_QUERY) - 1;
constexpr char LAN_ANSWER_HEAD[] = "TALVEX-LAN 1 ROOM ";
constexpr size_t LAN_ANSWER_MAX = 512;
constexpr int LAN_MAX_SEATS = 64;  // the most players an answer may claim

// One room as an answer carries it, after reading: text masked, every field set ("-" for
// an absent address, map or exe).
struct LanRoom {
  char ipv4[22] = "-";
  char ipv6[65] = "-";
  int port = 0;
  int locked = 0;
  char label[64] = "?";
  char mode[40] = "-";
  int players = 0;
  int max_players = 0;
  char exe[64] = "-";
  char map[64] = "-";
  char name[32] = "-";
  uint32_t last_seen_ms = 0;
};

// Whether a datagram is exactly a query.
bool lan_is_query(const char* data, size_t len);

// Writes the answer for the room; returns its length (always below LAN_ANSWER_MAX).
size_t lan_answer_write(const LanRoom& room, char* out, size_t size);

// Reads an answer datagram: false for anything that is not a whole, plausible answer.
bool lan_answer_read(const char* data, size_t len, LanRoom* out);
