// Announcing the selected map to the clients; does nothing until hosting is built.
#include "lobby/lobby_ops.h"

void broadcast_map() {}
