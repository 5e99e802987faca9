// Chat submission that does nothing until the chat commands are built.
#include "irc/chat_commands.h"

char g_lobby_chat_input[160];
char g_irc_chat_input[160];

void lobby_chat_submit() {}
void irc_chat_submit() {}
