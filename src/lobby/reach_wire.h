#pragma once
#include <cstddef>
#include <cstdint>

#include "lobby/player_table.h"

// What travels for the reachability check: the datagrams on the game port, and the two
// lobby lines (a player's report to the host, the host's combined matrix to everyone).
//
// Datagrams: "TALVEX-PROBE <token>" asks the receiver to answer "TALVEX-ECHO <token>" to
// the sender's address; the token is 16 lower-case hex digits chosen by the prober, so
// only answers to its own recent probes count. The echo is never longer than the probe.
//
// Lines: "REACHREPORT <row>" (client to host) and "REACHMATRIX <row0> ... <row7>" (host to
// clients). Row i holds one mark per slot j: 'y' i reached j, 'n' i probed j and did not
// reach it, '?' not known yet, 'u' one of the two has no reachability check (a launcher
// that speaks only the original lobby lines), '-' no player. The mark on the diagonal says
// whether player i runs the check at all: '-' it does, 'u' it does not, '?' not known yet.

constexpr char REACH_REPORT_WORD[] = "REACHREPORT";
constexpr char REACH_MATRIX_WORD[] = "REACHMATRIX";
constexpr size_t REACH_TOKEN_SIZE = 17;  // 16 hex digits + terminator
constexpr size_t REACH_DATAGRAM_MAX = 64;

enum ReachDatagramKind { REACH_DGRAM_NONE, REACH_DGRAM_PROBE, REACH_DGRAM_ECHO };

// Builds a probe or echo datagram into out (at least REACH_DATAGRAM_MAX bytes); returns
// its length, or 0 when token is not 16 lower-case hex digits.
int reach_datagram_format(ReachDatagramKind kind, const char* token, char* out, size_t size);

// Reads a received datagram of len bytes (not terminated). Returns its kind, with the
// token copied to token17; REACH_DGRAM_NONE for anything else, byte for byte.
ReachDatagramKind reach_datagram_parse(const char* data, size_t len, char* token17);

// A row: MAX_PLAYERS marks and a terminator.
struct ReachRow {
  char marks[MAX_PLAYERS + 1];
};

void reach_row_unknown(ReachRow* row);   // every mark '?'

// REACHREPORT's argument: exactly one valid row (blanks around it allowed).
bool reach_report_parse(const char* arg, ReachRow* out);

// REACHMATRIX's argument: exactly MAX_PLAYERS valid rows.
bool reach_matrix_parse(const char* arg, ReachRow out[MAX_PLAYERS]);

// The matrix as REACHMATRIX's argument (rows separated by one blank).
void reach_matrix_format(const ReachRow rows[MAX_PLAYERS], char* out, size_t size);
