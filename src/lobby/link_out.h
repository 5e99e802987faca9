#pragma once
#include <cstdarg>

#include "lobby/player_table.h"
#include "net/send_queue.h"

// The output side of every lobby connection: on the host one queue per slot, on a client
// one queue to its host. Sending only appends; link_pump, once a frame, tops up a map in
// flight, writes what the socket takes and tells when the link has to go.

constexpr int LINK_TO_HOST = MAX_PLAYERS;
constexpr int LINK_COUNT = MAX_PLAYERS + 1;

SendQueue* link_queue(int link);
net_socket link_socket(int link);
void link_vqueue_line(int link, const char* fmt, va_list ap) __attribute__((format(printf, 2, 0)));

// Tops up a map stream, writes what the socket takes. False when the link is lost: a
// socket error, more than the hard limit of other lines waiting, or no byte taken within
// the stall time.
bool link_pump(int link);

// The link is closing: one last try to write what waits (a goodbye line), without waiting.
void link_flush_now(int link);

// The link is gone: its queue and any map stream on it are dropped.
void link_forget(int link);

// Client: one line to the host (appended to its queue). -1 when not connected.
int client_sendf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Client: closes the link to the host and forgets what was queued on it.
void client_link_close();
