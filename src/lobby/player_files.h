#pragma once
#include <cstddef>

// What each player's own report says about his game files (fingerprint reports carry "-"
// for a file that is not there), so a player who could not start the game is seen by
// everyone before anyone waits for him.

// "(!) no executable", "(!) no DUKE3D.GRP" or both for the player in slot k; empty when
// he has both or has not reported.
void player_files_missing(int k, char* out, size_t size);
// True when the host's and this player's reports are both in, so that they, and not the
// executables' names, decide whether the two run the same thing.
bool player_files_compared(int k);
// Every frame: logs once per change "!! NAME cannot mark ready: ... !!" for the others.
void player_files_log_changes();
