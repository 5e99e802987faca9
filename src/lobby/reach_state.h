#pragma once
#include <cstdint>

#include "lobby/reach_wire.h"

// What this instance knows about who reaches whom on the game ports. Pure bookkeeping:
// the probing itself (socket, lines) is in reach_round.cpp.

constexpr uint32_t REACH_ROUND_MS = 2000;
// An echo counts for this long; a target probed this long without one is unreachable.
constexpr uint32_t REACH_VERDICT_MS = 2 * REACH_ROUND_MS + 500;

// This prober's view of one slot.
struct ReachTarget {
  char address[65];  // where probes go; empty for none
  int32_t port;
  char tokens[2][REACH_TOKEN_SIZE];  // this round's and the previous round's
  uint32_t probing_since;            // first probe to this address and port; 0 never
  uint32_t heard_at;                 // last matching echo; 0 never
};

struct ReachState {
  ReachTarget targets[MAX_PLAYERS];
  // Host: each client's last report, valid while the slot still holds the link that sent it.
  ReachRow reports[MAX_PLAYERS];
  net_socket report_link[MAX_PLAYERS];
  // Host: since when each client link has been watched for reports; a link silent for
  // REACH_VERDICT_MS belongs to a launcher without the check.
  net_socket seen_link[MAX_PLAYERS];
  uint32_t seen_at[MAX_PLAYERS];
  // Client: the host's last matrix.
  ReachRow matrix[MAX_PLAYERS];
  bool matrix_received;
};

extern ReachState g_reach;

void reach_state_reset();

// Points slot's probes at address:port; a change starts that target's verdict afresh.
// An empty address stops probing the slot.
void reach_target_set(int slot, const char* address, int32_t port, uint32_t now);

// Starts a probe round for slot: a fresh token (the previous one stays valid one more
// round). False when the slot has no target.
bool reach_target_probe(int slot, const char* token, uint32_t now);

// An echo carrying token arrived: marks the target it was sent to. False for a token
// this instance did not send recently.
bool reach_echo_heard(const char* token, uint32_t now);

// This instance's own row: 'y'/'n'/'?' per other occupied slot, '-' for itself and free
// slots.
void reach_own_row(int32_t me, uint32_t now, ReachRow* out);

// Host: the matrix every player sees. Rows of players without a valid report, and the
// marks about them in other rows, are '?' for a while and 'u' after it; free slots are '-'.
void reach_combine(int32_t me, uint32_t now, ReachRow out[MAX_PLAYERS]);

// The matrix as this instance shows it: the host combines; a client takes the host's
// matrix with its own row filled in from its own probes.
void reach_current_matrix(uint32_t now, ReachRow out[MAX_PLAYERS]);

// Pair verdict over a matrix, for two occupied slots.
enum ReachPair { REACH_PAIR_UNKNOWN, REACH_PAIR_PENDING, REACH_PAIR_OK, REACH_PAIR_BAD };
ReachPair reach_pair(const ReachRow m[MAX_PLAYERS], int i, int j);
// Whether slot i is known to run no check (its diagonal mark is 'u').
bool reach_unchecked(const ReachRow m[MAX_PLAYERS], int i);
