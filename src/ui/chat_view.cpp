// Draws nothing until the chat view is built.
#include "ui/chat_view.h"

int chat_wrap(TTF_Font*, const char*, int, char[kChatWrapRows][kChatWrapRowBytes]) { return 0; }
int chat_line_rows(const char*, TTF_Font*, int) { return 1; }
int chat_first_visible(const MessageLog*, int, int, TTF_Font*, int) { return 0; }
int chat_line_at(const MessageLog*, ChatRect, TTF_Font*, int) { return -1; }
void chat_view_draw(MessageLog*, ChatRect, TTF_Font*, int) {}
Rgb name_colour(const char*) { return Rgb{255, 230, 80}; }
