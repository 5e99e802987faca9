/*
 * Turns a room into one line of six words and back. Writing replaces spaces with underscores so
 * that each field stays one word; reading takes the words in order into a RoomText whose defaults
 * stand in for missing ones. A received text passes through reading, the plausibility check and
 * the return to spaces before it reaches the room table.
 */
#include "irc/room_text.h"

#include <cstdio>
#include <cstring>

#include "irc/irc_session.h"
#include "net/address_text.h"
#include "platform/text_copy.h"

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void underscores_to_spaces(char* text) {
  for (; *text; ++text) {
    if (*text == '_') *text = ' ';
  }
}
}  // namespace

// size must be at least 1, since the terminator is written even when no word is left. An overlong
// word is cut in out but skipped whole.
const char* room_text_word(const char* p, char* out, size_t size) {
  while (is_blank(*p)) ++p;
  size_t n = 0;
  for (; *p && !is_blank(*p); ++p) {
    if (n + 1 < size) out[n++] = *p;
  }
  out[n] = '\0';
  return p;
}

// Anything after the digits is ignored.
bool room_text_decimal(const char* text, long* out) {
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  if (*text < '0' || *text > '9') return false;
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Digits past this point are skipped, so the value cannot exceed 9999999 or overflow:
    // "12345678" gives 1234567, still far outside the port range.
    if (value < 1000000) value = value * 10 + (*text - '0');
  }
  *out = negative ? -value : value;
  return true;
}

// Stops at the first number that is not one.
int room_text_read(const char* text, RoomText* f, const char** rest) {
  char word[IRC_LINE_SIZE];
  const char* p = text;
  int count = 0;
  // p moves on only after a field is accepted, so rest points at the word that failed, not past
  // it.
  auto done = [&](int n) {
    if (rest) *rest = p;
    return n;
  };
  const char* next = room_text_word(p, word, sizeof word);
  if (!word[0]) return done(count);
  text_copy(f->ipv4, sizeof f->ipv4, word);
  p = next;
  next = room_text_word(p, word, sizeof word);
  if (!word[0]) return done(1);
  text_copy(f->ipv6, sizeof f->ipv6, word);
  p = next;
  next = room_text_word(p, word, sizeof word);
  if (!room_text_decimal(word, &f->port)) return done(2);
  p = next;
  next = room_text_word(p, word, sizeof word);
  if (!room_text_decimal(word, &f->locked)) return done(3);
  p = next;
  next = room_text_word(p, word, sizeof word);
  if (!word[0]) return done(4);
  text_copy(f->label, sizeof f->label, word);
  p = next;
  next = room_text_word(p, word, sizeof word);
  if (!word[0]) return done(5);
  text_copy(f->mode, sizeof f->mode, word);
  p = next;
  return done(6);
}

// An address that is present but does not parse rejects the room even when the other one is good.
bool room_text_plausible(const RoomText& f) {
  bool no_v4 = std::strcmp(f.ipv4, "-") == 0;
  bool no_v6 = std::strcmp(f.ipv6, "-") == 0;
  if (!no_v4 && !is_valid_ipv4(f.ipv4)) return false;
  if (!no_v6 && !is_usable_ipv6(f.ipv6)) return false;
  if (f.port < 1 || f.port > 65535) return false;
  return !(no_v4 && no_v6);
}

void room_text_unwire(RoomText* room) {
  underscores_to_spaces(room->label);
  underscores_to_spaces(room->mode);
}

void room_wire_word(char* out64, const char* text) {
  text_copy(out64, 64, text[0] ? text : "-");
  for (char* p = out64; *p; ++p) {
    if (*p == ' ') *p = '_';
  }
}

void room_text_write(char* out, size_t size, const char* ipv4, const char* ipv6, int port,
                     int locked, const char* label, const char* mode) {
  char wire_label[64];
  char wire_mode[64];
  room_wire_word(wire_label, label);
  room_wire_word(wire_mode, mode);
  std::snprintf(out, size, "%s %s %d %d %s %s", ipv4, ipv6, port, locked, wire_label, wire_mode);
}

void room_handle_text(const char* nick, const char* text) {
  RoomText fields;
  // Three fields are enough: both addresses and the port. A text ending there gives an unlocked
  // room with label "?" and mode "-".
  if (room_text_read(text, &fields, nullptr) < 3 || !room_text_plausible(fields)) return;
  room_text_unwire(&fields);
  room_upsert(nick, fields.ipv4, fields.ipv6, static_cast<int>(fields.port),
              static_cast<int>(fields.locked), fields.label, fields.mode);
}
