#pragma once

// Lobby operations called from the frame loop, the screens and console mode.
void host_start();
void client_connect();
void lobby_poll();
void args_sync_tick();
void ping_round();
void lobby_shutdown();
void toggle_ready();
void force_start();
// The game lobby's chat input: one chat line, and the "/alert" command.
void send_chat(const char* text);
void send_alert();
// Sends the argument lock, the shared arguments and the game mode to every player.
void broadcast_args();
void broadcast_map();
