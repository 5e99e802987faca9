#pragma once
#include <cstdint>

#include "lobby/reach_state.h"

// The reachability check as the rest of the lobby sees it. While this instance is in a
// lobby and no game runs, it holds its UDP game port, answers probes there, probes every
// other player every REACH_ROUND_MS, reports to the host (client) or broadcasts the
// combined matrix (host).

// Once per frame: opens or releases the port as the lobby state asks, answers datagrams,
// runs the rounds.
void reach_tick();

// Closes the UDP game port (before the game is given it) and, at the end of a lobby,
// forgets what was learned.
void reach_release_port();
void reach_stop();

// The lobby lines of the check; true when the line was one of them (handled or ignored).
bool reach_host_line(int32_t slot, const char* word, const char* arg);
bool reach_client_line(const char* word, const char* arg);

// The host's warning at the start of a match: one chat line per pair that could not reach
// each other.
void reach_warn_at_launch();

// For the screens: the matrix as this instance shows it now.
void reach_matrix_now(ReachRow out[MAX_PLAYERS]);
