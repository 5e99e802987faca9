#pragma once
#include <cstddef>

// How many bytes of text fit in at most max_bytes without cutting a UTF-8 character: the
// whole text when it fits, else the longest start that ends on a character boundary (at
// least one byte, so that a caller always makes progress).
size_t irc_utf8_fit(const char* text, size_t max_bytes);

// The longest message text one PRIVMSG to target can carry on this server: what is left of
// a 512-byte line once the server put our full prefix (nick!user@host, the host at its
// longest) and the command before it.
size_t irc_privmsg_room(const char* target);
