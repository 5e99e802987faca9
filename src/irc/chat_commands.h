#pragma once

// The two chat inputs (160-byte buffers) and what Return does with them.
extern char g_lobby_chat_input[160];
extern char g_irc_chat_input[160];

// Whether the game lobby's chat panel shows the IRC channel instead of the lobby chat; the
// lobby screen toggles it, the lobby chat input follows it.
extern int g_show_irc_channel;

void lobby_chat_submit();
void irc_chat_submit();
