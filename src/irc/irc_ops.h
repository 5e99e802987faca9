#pragma once

// IRC operations called from the frame loop, the screens, hosting, start-up and shutdown.
void irc_connect();
void irc_poll();
void irc_disconnect();
void room_announce();   // hosting from the IRC lobby, and after the host switches executable
void room_withdraw();
const char* room_own_label();  // what the own room says is played
bool irc_in_channel();  // the session's state is IRC_IN_CHANNEL
