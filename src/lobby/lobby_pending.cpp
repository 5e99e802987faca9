// Lobby operations that do nothing until hosting and joining are built.
#include "lobby/lobby_ops.h"

void host_start() {}
void client_connect() {}
void lobby_poll() {}
void args_sync_tick() {}
void ping_round() {}
void lobby_shutdown() {}
void toggle_ready() {}
void force_start() {}
void send_chat(const char*) {}
void send_alert() {}
void broadcast_args() {}
