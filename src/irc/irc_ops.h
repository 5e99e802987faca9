#pragma once

// IRC operations called from the frame loop, start-up and shutdown.
void irc_poll();
void irc_disconnect();
void room_withdraw();
bool irc_in_channel();  // the session's state is IRC_IN_CHANNEL
