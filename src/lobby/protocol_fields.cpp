/*
 * Splits the argument text of a lobby line into fields separated by white space. A reader is begun
 * on the text and each field call takes the next field, so the order of calls is the order of
 * fields on the line. After a missing, malformed or overlong field the reader stays stopped, which
 * lets the record readers list their fields without testing each result: whatever was not read
 * keeps the default set beforehand. The count they return tells the caller how much of the line
 * was there.
 */
#include <cstring>

#include "lobby/lobby_numbers.h"
#include "lobby/lobby_protocol.h"

namespace {

// Positions the reader at the next field; false (and stopped) when the text has ended.
bool field_start(FieldReader* reader) {
  if (reader->stopped) return false;
  while (is_white_space(*reader->pos)) ++reader->pos;
  if (*reader->pos == '\0') reader->stopped = true;
  return !reader->stopped;
}

// What a line reader reports: the fields read, or 0 when one of them was too long.
int fields_read(const FieldReader& reader) { return reader.overlong ? 0 : reader.count; }

}  // namespace

void field_reader_begin(FieldReader* reader, const char* text) {
  reader->pos = text;
  reader->count = 0;
  reader->stopped = false;
  reader->overlong = false;
}

bool field_read_text(FieldReader* reader, char* out, size_t out_size) {
  // A buffer must hold at least one character and the terminator; a smaller one fails without
  // stopping the reader.
  if (out_size < 2 || !field_start(reader)) return false;
  size_t n = 0;
  while (reader->pos[n] != '\0' && !is_white_space(reader->pos[n])) ++n;
  // The terminator needs room too: with out_size 24 a field of 23 characters fits and one of 24
  // does not. out is left as it was, so a default in it survives.
  if (n + 1 > out_size) {
    // Cutting it would let its rest pass for the next field.
    reader->overlong = true;
    reader->stopped = true;
    return false;
  }
  std::memcpy(out, reader->pos, n);
  out[n] = '\0';
  reader->pos += n;
  ++reader->count;
  return true;
}

bool field_read_long(FieldReader* reader, long* out) {
  if (!field_start(reader)) return false;
  int64_t value = 0;
  if (!scan_signed_decimal(&reader->pos, &value)) {
    reader->stopped = true;
    return false;
  }
  *out = static_cast<long>(value);
  ++reader->count;
  return true;
}

bool field_read_int(FieldReader* reader, int32_t* out) {
  long value = 0;
  if (!field_read_long(reader, &value)) return false;
  *out = clamp_to_int32(value);
  return true;
}

int read_peer_fields(const char* arg, int32_t own_game_port, PeerFields* out) {
  *out = PeerFields{-1, "?", "?", own_game_port, 0, "-", 0, 0, "?"};
  FieldReader r;
  field_reader_begin(&r, arg);
  field_read_int(&r, &out->index);
  field_read_text(&r, out->name, sizeof(out->name));
  field_read_text(&r, out->address, sizeof(out->address));
  field_read_int(&r, &out->game_port);
  field_read_int(&r, &out->ready);
  field_read_text(&r, out->ipv4, sizeof(out->ipv4));
  field_read_int(&r, &out->ping_ms);
  field_read_int(&r, &out->team);
  field_read_text(&r, out->exe, sizeof(out->exe));
  // A team outside 0 to LOBBY_TEAM_MAX becomes 0, so callers get a value in range whatever the
  // peer sent.
  if (out->team < 0 || out->team > LOBBY_TEAM_MAX) out->team = 0;
  return fields_read(r);
}

int read_hello_fields(const char* arg, int32_t host_game_port, HelloFields* out) {
  *out = HelloFields{"", "", host_game_port, "-", ""};
  FieldReader r;
  field_reader_begin(&r, arg);
  field_read_text(&r, out->protocol, sizeof(out->protocol));
  field_read_text(&r, out->name, sizeof(out->name));
  field_read_int(&r, &out->game_port);
  field_read_text(&r, out->ipv4, sizeof(out->ipv4));
  field_read_text(&r, out->exe, sizeof(out->exe));
  if (out->game_port < 1 || out->game_port > 65535) out->game_port = host_game_port;
  // One overlong field makes the result 0, although the fields before it are already stored in
  // out.
  return fields_read(r);
}

int read_welcome_fields(const char* arg, int32_t current_frag_limit, int32_t* index, int32_t* frag) {
  *index = -1;
  *frag = current_frag_limit;
  FieldReader r;
  field_reader_begin(&r, arg);
  field_read_int(&r, index);
  field_read_int(&r, frag);
  // Both fields are numbers, so overlong cannot be set here and the plain count (0, 1 or 2) will
  // do.
  return r.count;
}

int read_exe_field(const char* arg, char* out64) {
  out64[0] = '\0';
  FieldReader r;
  field_reader_begin(&r, arg);
  field_read_text(&r, out64, 64);
  return fields_read(r);
}

int read_mapstart_fields(const char* arg, char* name80, long* size) {
  name80[0] = '\0';
  FieldReader r;
  field_reader_begin(&r, arg);
  field_read_text(&r, name80, 80);
  field_read_long(&r, size);
  return fields_read(r);
}
