#include "ui/chat_inputs.h"

char g_lobby_chat_input[kChatInputSize];
char g_irc_chat_input[kChatInputSize];
int g_show_irc_channel = 0;
