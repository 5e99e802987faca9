#pragma once
#include <cstddef>
#include <cstdint>

// The lobby's comparison of what every player runs (fingerprint.h): the own files hashed
// on a worker thread, the players' reports, the marks on their rows.

// Every frame (lobby_poll): starts or collects the hashing, reports the own files when
// they changed, relays on the host, logs each change of a row's mark once.
void fingerprint_tick();
// A FINGERPRINT line: on the host from the player in slot k, on a client from the host.
void fingerprint_host_line(int k, const char* arg);
void fingerprint_client_line(const char* arg);
// Host: seat k was freed. Whoever takes it next starts with no report, nothing sent and
// nothing told.
void fingerprint_slot_freed(int k);
// Host: a map file (path as opened) began to stream to slot k.
void fingerprint_map_streamed(int k, const char* path);
// The lobby ended: every report and the own result are forgotten.
void fingerprint_reset();

// The mark for a player's row compared with the host's ("(!) GRP: Atomic 1.4/1.5 vs
// shareware 1.3D", "(!) map differs"); "?" for a player that never reported (an older
// launcher), empty when the same or when there is nothing to compare yet.
void fingerprint_row_mark(int k, char* out, size_t size);

// Host, before starting: true (and a warning in the log) when a start is asked for while
// some player's files differ and these differences were not the ones just warned about;
// a start asked for again with the same differences goes ahead, and the start after it
// warns again.
bool fingerprint_hold_launch();

// Readable summary of the own files for the match report: "exe [1a2b3c4d], GRP
// <name> [..], map <name> [..]".
void fingerprint_own_summary(char* out, size_t size);

// For tests and benches: true while the worker is hashing.
bool fingerprint_busy();
