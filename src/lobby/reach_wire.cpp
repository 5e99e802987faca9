// Reading and writing the reachability datagrams and lobby lines; every field is checked
// here, because they come from outside.
#include "lobby/reach_wire.h"

#include <cstdio>
#include <cstring>

#include "lobby/lobby_protocol.h"

namespace {
constexpr char PROBE_PREFIX[] = "TALVEX-PROBE ";
constexpr char ECHO_PREFIX[] = "TALVEX-ECHO ";
constexpr size_t TOKEN_DIGITS = REACH_TOKEN_SIZE - 1;

// Upper-case digits are refused as well, so a token has just one spelling and can be compared as
// plain text.
bool is_token(const char* text, size_t len) {
  if (len != TOKEN_DIGITS) return false;
  for (size_t i = 0; i < len; ++i) {
    char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool is_mark(char c) { return c == 'y' || c == 'n' || c == '?' || c == '-' || c == 'u'; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// Reads one row at p; returns the position after it or null.
const char* read_row(const char* p, ReachRow* out) {
  p = skip_blanks(p);
  size_t n = 0;
  while (p[n] && !is_blank(p[n])) ++n;
  // A row is exactly MAX_PLAYERS marks: "-yn?----" passes, while a row of seven or nine is refused
  // before anything is stored.
  if (n != MAX_PLAYERS) return nullptr;
  for (size_t i = 0; i < n; ++i) {
    if (!is_mark(p[i])) return nullptr;
    out->marks[i] = p[i];
  }
  out->marks[MAX_PLAYERS] = '\0';
  return p + n;
}

ReachDatagramKind match_prefix(const char* data, size_t len, const char* prefix,
                               ReachDatagramKind kind, char* token17) {
  size_t plen = std::strlen(prefix);
  // The length is compared first, so memcmp and the token check stay inside the received bytes,
  // which have no terminator. A probe is 13 + 16 = 29 bytes, an echo 12 + 16 = 28; one trailing
  // byte makes either invalid.
  if (len != plen + TOKEN_DIGITS || std::memcmp(data, prefix, plen) != 0) return REACH_DGRAM_NONE;
  if (!is_token(data + plen, TOKEN_DIGITS)) return REACH_DGRAM_NONE;
  std::memcpy(token17, data + plen, TOKEN_DIGITS);
  token17[TOKEN_DIGITS] = '\0';
  return kind;
}
}  // namespace

int reach_datagram_format(ReachDatagramKind kind, const char* token, char* out, size_t size) {
  if (kind == REACH_DGRAM_NONE || !token || !is_token(token, std::strlen(token))) return 0;
  int n = std::snprintf(out, size, "%s%s", kind == REACH_DGRAM_PROBE ? PROBE_PREFIX : ECHO_PREFIX,
                        token);
  // snprintf returns the length it wanted, so a value of size or more means the text was cut; that
  // gives 0 rather than a partial datagram.
  return n > 0 && static_cast<size_t>(n) < size ? n : 0;
}

ReachDatagramKind reach_datagram_parse(const char* data, size_t len, char* token17) {
  if (!data || len > REACH_DATAGRAM_MAX) return REACH_DGRAM_NONE;
  ReachDatagramKind k = match_prefix(data, len, PROBE_PREFIX, REACH_DGRAM_PROBE, token17);
  // token17 is written only on a match, so the failed probe attempt leaves nothing behind for the
  // echo attempt.
  if (k != REACH_DGRAM_NONE) return k;
  return match_prefix(data, len, ECHO_PREFIX, REACH_DGRAM_ECHO, token17);
}

void reach_row_unknown(ReachRow* row) {
  std::memset(row->marks, '?', MAX_PLAYERS);
  row->marks[MAX_PLAYERS] = '\0';
}

bool reach_report_parse(const char* arg, ReachRow* out) {
  ReachRow row;
  const char* end = read_row(arg, &row);
  // Anything but blanks after the row rejects the line, and out keeps its old content.
  if (!end || *skip_blanks(end) != '\0') return false;
  *out = row;
  return true;
}

bool reach_matrix_parse(const char* arg, ReachRow out[MAX_PLAYERS]) {
  ReachRow rows[MAX_PLAYERS];
  const char* p = arg;
  for (ReachRow& row : rows) {
    p = read_row(p, &row);
    if (!p) return false;
  }
  if (*skip_blanks(p) != '\0') return false;
  // Copied only once all rows have passed, so a bad last row cannot leave out half replaced.
  std::memcpy(out, rows, sizeof rows);
  return true;
}

void reach_matrix_format(const ReachRow rows[MAX_PLAYERS], char* out, size_t size) {
  size_t at = 0;
  if (size) out[0] = '\0';
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    int n = std::snprintf(out + at, size - at, i ? " %s" : "%s", rows[i].marks);
    // Stops at the first row that does not fit. at therefore stays below size, the subtraction
    // above cannot wrap, and the text cut by snprintf is still terminated. A full matrix needs 72
    // bytes.
    if (n < 0 || static_cast<size_t>(n) >= size - at) return;
    at += static_cast<size_t>(n);
  }
}
