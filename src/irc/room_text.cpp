#include <cstring>

#include "irc/irc_session.h"
#include "net/address_text.h"
#include "platform/text_copy.h"

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

const char* next_field(const char* p, char* out, size_t size) {
  while (is_blank(*p)) ++p;
  size_t n = 0;
  for (; *p && !is_blank(*p); ++p) {
    if (n + 1 < size) out[n++] = *p;
  }
  out[n] = '\0';
  return p;
}

// A decimal field: an optional sign and at least one digit; anything after the digits is
// ignored. Values far outside any port saturate instead of overflowing.
bool parse_decimal(const char* text, long* out) {
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  if (*text < '0' || *text > '9') return false;
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (value < 1000000) value = value * 10 + (*text - '0');
  }
  *out = negative ? -value : value;
  return true;
}

void underscores_to_spaces(char* text) {
  for (; *text; ++text) {
    if (*text == '_') *text = ' ';
  }
}

struct RoomFields {
  char ipv4[64] = "-";
  char ipv6[96] = "-";
  long port = 0;
  long locked = 0;
  char label[64] = "?";
  char mode[64] = "-";
};

// The number of fields read, stopping at the first number that is not one.
int read_fields(const char* text, RoomFields* f) {
  char word[IRC_LINE_SIZE];
  const char* p = next_field(text, word, sizeof word);
  if (!word[0]) return 0;
  text_copy(f->ipv4, sizeof f->ipv4, word);
  p = next_field(p, word, sizeof word);
  if (!word[0]) return 1;
  text_copy(f->ipv6, sizeof f->ipv6, word);
  p = next_field(p, word, sizeof word);
  if (!parse_decimal(word, &f->port)) return 2;
  p = next_field(p, word, sizeof word);
  if (!parse_decimal(word, &f->locked)) return 3;
  p = next_field(p, word, sizeof word);
  if (!word[0]) return 4;
  text_copy(f->label, sizeof f->label, word);
  next_field(p, word, sizeof word);
  if (!word[0]) return 5;
  text_copy(f->mode, sizeof f->mode, word);
  return 6;
}

bool plausible(const RoomFields& f) {
  bool no_v4 = std::strcmp(f.ipv4, "-") == 0;
  bool no_v6 = std::strcmp(f.ipv6, "-") == 0;
  if (!no_v4 && !is_valid_ipv4(f.ipv4)) return false;
  if (!no_v6 && !is_usable_ipv6(f.ipv6)) return false;
  if (f.port < 1 || f.port > 65535) return false;
  return !(no_v4 && no_v6);
}
}  // namespace

void room_handle_text(const char* nick, const char* text) {
  RoomFields fields;
  if (read_fields(text, &fields) < 3 || !plausible(fields)) return;
  underscores_to_spaces(fields.label);
  underscores_to_spaces(fields.mode);
  room_upsert(nick, fields.ipv4, fields.ipv6, static_cast<int>(fields.port),
              static_cast<int>(fields.locked), fields.label, fields.mode);
}
