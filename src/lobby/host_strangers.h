#pragma once
#include <cstdint>

#include "net/socket_io.h"

// Connections that have not greeted yet. Until its HELLO a connection is nobody: it may
// hold a seat only within limits, and when it goes it leaves no log line and no table
// broadcast, only a count in a periodic summary (a flood of connect/close cycles must
// neither fill the log nor make every player download the table again).

constexpr int STRANGERS_PER_ADDRESS = 2;
constexpr uint32_t STRANGER_GREETING_MS = 15000;
constexpr uint32_t STRANGER_SUMMARY_MS = 60000;

// In use, remote, with a socket, not greeted.
bool host_slot_is_stranger(int k);

// A connection just accepted from address. It takes a free seat, else the seat of the
// oldest stranger (closed) when every seat is taken and some hold strangers; a room full
// of players refuses it with a bare QUIT (logged once per summary period). When its
// address (for IPv6 its /64) already holds STRANGERS_PER_ADDRESS strangers it waits, unread, until one of
// them greets or goes (players behind one router joining together all get in), for at
// most the greeting time.
void host_stranger_arrived(net_socket sock, const char* address);

// Seats an accepted connection in slot k (host_poll.cpp): its link, the challenge of a
// password room.
void host_seat_connection(int k, net_socket sock, const char* address);

// A stranger's connection ends (the peer closed, a wrong protocol): its slot is freed and
// the close counted, without a log line or broadcast.
void host_stranger_gone(int k);

// Once a frame: strangers past the greeting time go, waiting connections take the seats
// they may, and the summary line "-- N connections closed before greeting in the last
// minute --" is written once a period has passed since the first close it counts.
void host_strangers_tick();
// The lobby closes: waiting connections are closed, the count forgotten.
void host_strangers_reset();
