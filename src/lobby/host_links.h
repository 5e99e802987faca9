#pragma once
#include <cstdint>

// The host's view of its client links: who can be sent to, sending with the drop rule,
// and the one way a client link is dropped.

// Occupied, authenticated and holding a socket: the slots that receive lobby traffic.
bool host_slot_listening(int k);

// Sends one line to slot k. A failed send (hard error, or a socket that stayed full
// through the send retry window) marks the link dead: later sends to it are skipped at
// once, and host_drop_dead_links removes it. Returns 0 or -1 like net_sendf.
int host_sendf(int k, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Same line to every listening slot.
void host_send_all(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Marks slot k's link as dead (a send on it failed elsewhere, e.g. a map transfer).
void host_mark_dead(int k);
bool host_link_dead(int k);

// Drops every link marked dead as a lost connection (log, console line, slot freed,
// table broadcast). Safe to call at any time; does nothing while already running.
void host_drop_dead_links();

// The drop of a lost connection: "*** %s DROPPED ***", console line, slot_free,
// broadcast_table.
void host_drop_slot(int k);

// Frees slot k (closing its link) and forgets what was tied to it: its dead mark and a
// map reception it was feeding. No log line, no broadcast.
void host_release_slot(int k);

// Forgets every dead mark (new lobby or new connection in slot k).
void host_links_reset();
void host_link_clear(int k);
