// How a difference in files reads: the row's mark, its chat line, the match summary.
#include <cstdio>
#include <cstring>

#include "app/message_log.h"
#include "app/settings.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/fingerprint_rows.h"
#include "lobby/lobby_protocol.h"
#include "platform/text_copy.h"

namespace {
// Builds a row's mark by comparing the player's report with the host's in the order exe, GRP, map,
// adding one part for each that differs. A part starts with "(!)", and fingerprint_log_changes
// relies on that prefix to tell a difference from "?" or an empty mark; it compares the new mark
// with the one kept in the row, so a mark that stays the same is not logged again. The own summary
// shares the GRP naming but compares nothing.
void grp_label(const FileFingerprint& f, char* out, size_t size) {
  if (f.state == FP_HASHED) {
    grp_name_for_size(f.size, out, size);
  } else {
    text_copy(out, size, f.state == FP_UNREADABLE ? "unreadable" : "none");
  }
}

void add_part(char* out, size_t size, const char* part) {
  // The gap goes only between parts, so the mark itself still begins with "(!)". out must already
  // hold a terminated string.
  if (out[0]) text_append(out, size, "  ");
  text_append(out, size, part);
}

void add_grp_part(const FileFingerprint& theirs, const FileFingerprint& host, char* out, size_t size) {
  char a[64], b[64], part[160];
  grp_label(theirs, a, sizeof a);
  grp_label(host, b, sizeof b);
  // Names follow from size alone, so two GRPs of 44356548 bytes with different digests both read
  // "Atomic 1.4/1.5"; "vs" would then show no difference.
  if (std::strcmp(a, b) == 0) {
    std::snprintf(part, sizeof part, "(!) GRP: %s, other content", a);
  } else {
    std::snprintf(part, sizeof part, "(!) GRP: %s vs %s", a, b);
  }
  add_part(out, size, part);
}

// A file that could not be read is a difference whatever the other side holds, and it
// says whose it is. False when both sides could be read.
bool add_unreadable_part(const char* what, const FileFingerprint& theirs,
                         const FileFingerprint& host, char* out, size_t size) {
  bool theirs_unreadable = theirs.state == FP_UNREADABLE;
  bool host_unreadable = host.state == FP_UNREADABLE;
  if (!theirs_unreadable && !host_unreadable) return false;
  char part[64];
  if (theirs_unreadable && host_unreadable) {
    std::snprintf(part, sizeof part, "(!) %s unreadable on both sides", what);
  } else if (theirs_unreadable) {
    std::snprintf(part, sizeof part, "(!) %s unreadable", what);
  } else {
    std::snprintf(part, sizeof part, "(!) host's %s unreadable", what);
  }
  add_part(out, size, part);
  return true;
}

void short_hash(const FileFingerprint& f, char* out, size_t size) {
  if (f.state == FP_HASHED) {
    std::snprintf(out, size, "%.8s", f.hex);
  } else {
    text_copy(out, size, f.state == FP_UNREADABLE ? "unreadable" : "none");
  }
}
}  // namespace

void fingerprint_row_mark(int k, char* out, size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  int h = fingerprint_host_row();
  if (k < 0 || k >= MAX_PLAYERS || h < 0 || k == h || !slot_is_player(g_players.slots[k])) return;
  // Until the host's own report is in, the mark stays empty rather than "?", which is kept for a
  // player without a report.
  if (!fingerprint_row_known(h)) return;
  if (!fingerprint_row_known(k)) {
    text_copy(out, size, "?");
    return;
  }
  const GameFingerprints& theirs = g_fp_rows[k].fp;
  const GameFingerprints& host = g_fp_rows[h].fp;
  // Unreadable is tried first because fingerprint_same_file is false for an unreadable file too;
  // the other way round, "exe differs" would be claimed of contents nobody has compared.
  if (!add_unreadable_part("exe", theirs.exe, host.exe, out, size) &&
      !fingerprint_same_file(theirs.exe, host.exe)) {
    add_part(out, size, "(!) exe differs");
  }
  if (!add_unreadable_part("GRP", theirs.grp, host.grp, out, size) &&
      !fingerprint_same_file(theirs.grp, host.grp)) {
    add_grp_part(theirs.grp, host.grp, out, size);
  }
  // Without the host's map there is nothing this player could match.
  if (host.map.state != FP_HASHED && host.map.state != FP_UNREADABLE) return;
  if (!add_unreadable_part("map", theirs.map, host.map, out, size) &&
      !fingerprint_same_file(theirs.map, host.map)) {
    add_part(out, size, theirs.map.state == FP_MISSING ? "(!) map missing" : "(!) map differs");
  }
}

void fingerprint_log_changes() {
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    char mark[FINGERPRINT_MARK_SIZE];
    // This can reset the whole row, logged included, when the report belongs to another name, so
    // row.logged is read only afterwards and a newcomer is not measured against the last player's
    // mark.
    fingerprint_row_mark(k, mark, sizeof mark);
    FingerprintRow& row = g_fp_rows[k];
    if (std::strcmp(mark, row.logged) == 0) continue;
    // Must be read before the next line overwrites the old mark.
    bool was_difference = std::strncmp(row.logged, "(!)", 3) == 0;
    text_copy(row.logged, sizeof row.logged, mark);
    const char* name = g_players.slots[k].name;
    if (std::strncmp(mark, "(!)", 3) == 0) {
      chat_log_add("%s %s", name, mark);
    } else if (was_difference && slot_is_player(g_players.slots[k])) {
      chat_log_add("-- %s now runs the host's files --", name);
    }
  }
}

void fingerprint_own_summary(char* out, size_t size) {
  const GameFingerprints& own = fingerprint_own();
  if (!fingerprint_own_known()) {
    text_copy(out, size, "files not yet hashed");
    return;
  }
  // 16 bytes hold either eight digits of a digest or "unreadable", the longest word short_hash
  // writes.
  char exe[16], grp[16], map[16], grp_name[64];
  short_hash(own.exe, exe, sizeof exe);
  short_hash(own.grp, grp, sizeof grp);
  short_hash(own.map, map, sizeof map);
  grp_label(own.grp, grp_name, sizeof grp_name);
  const char* exe_name = exe_file_name(g_settings.exe_path);
  std::snprintf(out, size, "%s [%s], GRP %s [%s], map %s [%s]", exe_name[0] ? exe_name : "?", exe,
                grp_name, grp, g_lobby.selected_map[0] ? g_lobby.selected_map : "none", map);
}
