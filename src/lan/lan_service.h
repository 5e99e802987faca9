#pragma once
// Rooms on the local network, both ways, polled from the frame loop and never waiting:
// while a lobby is hosted the host answers queries on the LAN port; while a list is shown
// the launcher asks every LAN_ASK_EVERY_MS and gathers the answers into g_lan_rooms.
#include <cstdint>

constexpr int LAN_DEFAULT_PORT = 23515;
constexpr uint32_t LAN_ASK_EVERY_MS = 3000;

// TALVEX_LAN=0 turns the feature off both ways; TALVEX_LAN_PORT moves the port.
bool lan_enabled();
int lan_port();

// Answering: opens the sockets when hosting starts, closes them when it ends.
void lan_answer_poll();
void lan_answer_close();

// Asking: sends the queries now (opening the sockets first) and reads what came back.
void lan_ask_send();
void lan_ask_poll();
void lan_ask_close();

// One frame's work: answering while hosting; while a list is wanted, asking every
// LAN_ASK_EVERY_MS and reading answers; the asking sockets close when no list is wanted.
void lan_poll(bool list_wanted);
