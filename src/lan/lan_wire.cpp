/*
 * Recognises queries and converts rooms to answer datagrams and back. The reader copies the
 * datagram into terminated text and moves one pointer, p, through it, so its calls must stay in
 * wire order. *out is assigned only after all checks have passed, and last_seen_ms is left at 0
 * for the room list to stamp.
 */
#include "lan/lan_wire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/text_mask.h"
#include "irc/room_text.h"
#include "platform/text_copy.h"

namespace {
// Remote text as it is kept: control characters masked, never empty.
void keep_text(char* dst, size_t size, const char* word) {
  text_copy(dst, size, word);
  text_mask_controls(dst, false);
  if (!dst[0]) text_copy(dst, size, "-");
}

// A count: one to three digits, within low..high.
bool read_count(const char** p, long low, long high, long* out) {
  char word[16];
  *p = room_text_word(*p, word, sizeof word);
  size_t n = std::strlen(word);
  // Allowing digits alone refuses signs such as "-1", and the length limit keeps the value at 999
  // or less, so strtol cannot overflow.
  if (n == 0 || n > 3 || std::strspn(word, "0123456789") != n) return false;
  *out = std::strtol(word, nullptr, 10);
  return *out >= low && *out <= high;
}
}  // namespace

bool lan_is_query(const char* data, size_t len) {
  return len == LAN_QUERY_LEN && std::memcmp(data, LAN_QUERY, len) == 0;
}

size_t lan_answer_write(const LanRoom& room, char* out, size_t size) {
  char text[LAN_ANSWER_MAX];
  room_text_write(text, sizeof text, room.ipv4, room.ipv6, room.port, room.locked, room.label,
                  room.mode);
  char exe[64];
  char map[64];
  char name[64];
  room_wire_word(exe, room.exe);
  room_wire_word(map, room.map);
  room_wire_word(name, room.name);
  int n = std::snprintf(out, size, "%s%s %d %d %s %s %s", LAN_ANSWER_HEAD, text, room.players,
                        room.max_players, exe, map, name);
  if (n < 0) return 0;
  // snprintf returns the length it wanted, not what fitted: 600 wanted in a 512-byte buffer yields
  // 511, leaving out the terminator.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

bool lan_answer_read(const char* data, size_t len, LanRoom* out) {
  const size_t head = sizeof(LAN_ANSWER_HEAD) - 1;
  // The lower bound lets the head be compared, and the upper one keeps the copy inside text. An
  // embedded zero byte would end that text early and hide what follows.
  if (len > LAN_ANSWER_MAX || len < head || std::memchr(data, '\0', len)) return false;
  if (std::memcmp(data, LAN_ANSWER_HEAD, head) != 0) return false;
  char text[LAN_ANSWER_MAX + 1];
  std::memcpy(text, data + head, len - head);
  text[len - head] = '\0';
  RoomText room;
  const char* p = text;
  if (room_text_read(text, &room, &p) != 6 || !room_text_plausible(room)) return false;
  if (room.locked != 0 && room.locked != 1) return false;
  long players = 0;
  long seats = 0;
  // Evaluation order matters: the first call leaves p at the seat count. "8 8" passes, "9 8" does
  // not.
  if (!read_count(&p, 0, LAN_MAX_SEATS, &players) || !read_count(&p, 1, LAN_MAX_SEATS, &seats) ||
      players > seats) {
    return false;
  }
  char exe[64];
  char map[64];
  char name[64];
  p = room_text_word(p, exe, sizeof exe);
  p = room_text_word(p, map, sizeof map);
  room_text_word(p, name, sizeof name);
  // An empty word means the answer ended early; anything after the name is left unread.
  if (!exe[0] || !map[0] || !name[0]) return false;
  room_text_unwire(&room);
  // The name travels as one word, so underscores become spaces again; exe and map keep theirs.
  for (char* c = name; *c; ++c) {
    if (*c == '_') *c = ' ';
  }
  LanRoom r;
  text_copy(r.ipv4, sizeof r.ipv4, room.ipv4);
  text_copy(r.ipv6, sizeof r.ipv6, room.ipv6);
  r.port = static_cast<int>(room.port);
  r.locked = static_cast<int>(room.locked);
  keep_text(r.label, sizeof r.label, room.label);
  keep_text(r.mode, sizeof r.mode, room.mode);
  r.players = static_cast<int>(players);
  r.max_players = static_cast<int>(seats);
  keep_text(r.exe, sizeof r.exe, exe);
  keep_text(r.map, sizeof r.map, map);
  keep_text(r.name, sizeof r.name, name);
  *out = r;
  return true;
}
