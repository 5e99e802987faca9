#pragma once
#include <cstdint>

// The host's view of its client links: who can be sent to, sending with the drop rule,
// and the one way a client link is dropped.

// Occupied, authenticated, greeted and holding a socket: the slots that receive lobby
// traffic.
bool host_slot_listening(int k);

// Queues one line to slot k (link_out.h); -1 when the slot has no live link. A link
// that fails or stops taking its bytes is marked dead by host_pump_links, and
// host_drop_dead_links removes it.
int host_sendf(int k, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Same line to every listening slot.
void host_send_all(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Once a frame: every client link writes what its socket takes; lost ones are marked dead.
void host_pump_links();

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
