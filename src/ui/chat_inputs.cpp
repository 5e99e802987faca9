/*
 * Holds the two chat input buffers and settles whether Return sends or focuses, comparing the
 * focused field by address.
 */
#include "ui/chat_inputs.h"

#include "ui/text_entry.h"

char g_lobby_chat_input[kChatInputSize];
char g_irc_chat_input[kChatInputSize];
int g_show_irc_channel = 0;

void chat_input_return(char* input, void (*submit)()) {
  if (g_focus.field == input) {
    submit();
  } else {
    chat_input_focus(input);
  }
}

void chat_input_focus(char* input) { focus_chat_input(input, kChatInputSize); }
