/*
 * Turns one player's file fingerprints into the argument of a FINGERPRINT line and back.
 * Formatting writes each digest's state as one text field, and parsing turns the same marks back
 * into states, taking the fields in the order they were written. The parser fills out as it goes
 * but sets the index only at the very end, so a failed parse can leave out half filled.
 */
#include "lobby/fingerprint_wire.h"

#include <cstdio>
#include <cstring>

#include "lobby/lobby_numbers.h"
#include "lobby/lobby_protocol.h"
#include "lobby/player_table.h"

namespace {
constexpr long long GRP_SIZE_MAX = 1LL << 40;

const char* digest_field(const FileFingerprint& f) {
  if (f.state == FP_HASHED) return f.hex;
  return f.state == FP_UNREADABLE ? "x" : "-";
}

// A number field ends at a blank or the end of the line: "3x" is no index.
bool number_ended(const FieldReader& r) { return *r.pos == '\0' || is_white_space(*r.pos); }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool read_digest(FieldReader* r, FileFingerprint* out) {
  char text[41];
  if (!field_read_text(r, text, sizeof text)) return false;
  *out = FileFingerprint{};
  if (std::strcmp(text, "-") == 0) {
    out->state = FP_MISSING;
    return true;
  }
  if (std::strcmp(text, "x") == 0) {
    out->state = FP_UNREADABLE;
    return true;
  }
  if (std::strlen(text) != 40) return false;
  for (int i = 0; i < 40; ++i) {
    if (!is_hex_digit(text[i])) return false;
  }
  out->state = FP_HASHED;
  // Copies the 40 digits and the closing zero, so hex can be printed as a plain string.
  std::memcpy(out->hex, text, 41);
  return true;
}
}  // namespace

void fingerprint_format(int index, const GameFingerprints& fp, char* out, size_t size) {
  long long grp_size = fp.grp.state == FP_HASHED ? fp.grp.size : 0;
  std::snprintf(out, size, "%d %s %s %lld %s", index, digest_field(fp.exe), digest_field(fp.grp),
                grp_size, digest_field(fp.map));
}

bool fingerprint_parse(const char* arg, int* index, GameFingerprints* out) {
  FieldReader r;
  field_reader_begin(&r, arg);
  int32_t k = -2;
  long size = -1;
  *out = GameFingerprints{};
  if (!field_read_int(&r, &k) || k < -1 || k >= MAX_PLAYERS ||
      !number_ended(r)) {
    return false;
  }
  if (!read_digest(&r, &out->exe) || !read_digest(&r, &out->grp)) return false;
  if (!field_read_long(&r, &size) || size < 0 || size > GRP_SIZE_MAX ||
      !number_ended(r)) {
    return false;
  }
  if (!read_digest(&r, &out->map)) return false;
  // Room for one character is enough: a sixth field is either read or marked overlong, and both
  // refuse the line.
  char extra[2];
  if (field_read_text(&r, extra, sizeof extra) || r.overlong) return false;
  // A size sent beside "-" or "x" is dropped, matching what fingerprint_format writes.
  out->grp.size = out->grp.state == FP_HASHED ? size : 0;
  *index = k;
  return true;
}
