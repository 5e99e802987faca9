#pragma once

// The two chat inputs and the lobby chat panel's choice of log. The frame loop routes
// Return to them; the screens draw them.
constexpr int kChatInputSize = 160;
extern char g_lobby_chat_input[kChatInputSize];
extern char g_irc_chat_input[kChatInputSize];

// The game lobby's chat panel shows the IRC channel instead of the lobby chat; the lobby
// chat input follows it.
extern int g_show_irc_channel;

// Return on a screen with a chat input: sends what it holds when it has the focus,
// gives it the focus otherwise.
void chat_input_return(char* input, void (*submit)());
// Tab: the chat input gets the focus.
void chat_input_focus(char* input);
