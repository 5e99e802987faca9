#pragma once
#include <cstddef>
#include <cstdio>

// A map on its way over one lobby link (see link_out.h for the links): MAPSTART when it
// begins, MAPCHUNK lines read from disk only as the link's queue drains, then MAPEND. A
// second map begun on a link that still carries one replaces it: the first ends with
// MAPABORT and the second follows. A file that changes (size or modification time) while
// it is read ends its stream with MAPABORT, so no receiver gets two versions mixed.

// Takes the open file (closed when the stream ends). who names the receiver in the chat
// log. then_map: "MAP <name>" follows MAPEND (or MAPABORT), the selection a send to every
// player announces once the file is there. batch: the map_send_to_all round it belongs
// to, 0 for none.
void map_stream_begin(int link, FILE* file, const char* name, long size, const char* who,
                       bool then_map, int batch);

// Appends chunk lines while the link's queue holds less than the window.
void map_stream_refill(int link);
// After a flush: the stream ends once the socket has taken its last byte.
void map_stream_check_end(int link);
// The link is gone, or the receiver refused the map: its stream ends as failed, with
// nothing more queued.
void map_stream_stop(int link);
// The host announced stored_name as its map: an upload of that map whose every byte left
// is done. (On the link to the host, the socket taking the last byte is not enough: the
// host may still refuse the map.)
void map_stream_confirmed(int link, const char* stored_name);
bool map_stream_active(int link);

// The most map bytes a stream keeps waiting in a queue at once.
size_t map_stream_window();

// Starts a map_send_to_all round of that many streams; returns its number. When every
// stream of the round has ended, map_send_round_result(served, peers) is called.
int map_stream_new_round(int peers);
void map_send_round_result(int served, int peers);  // map_send.cpp
// A player of the round got no stream at all.
void map_stream_round_failed(int round);

// How far this link's map has been taken by the socket, 0..100; -1 when none.
int map_stream_percent(int link);
