#pragma once

// The two chat inputs (160-byte buffers) and what Return does with them.
extern char g_lobby_chat_input[160];
extern char g_irc_chat_input[160];

void lobby_chat_submit();
void irc_chat_submit();
