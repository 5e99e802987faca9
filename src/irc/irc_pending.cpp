// IRC operations that do nothing until the IRC client is built.
#include "irc/irc_ops.h"

void irc_poll() {}
void irc_disconnect() {}
void room_withdraw() {}
bool irc_in_channel() { return false; }
