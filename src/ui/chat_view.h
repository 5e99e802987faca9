#pragma once
// A message log drawn inside a rectangle: word-wrapped, coloured by prefix, chat nicks in
// their own colour, scrolled by display rows, whole lines selectable for copying.
#include "app/message_log.h"
#include "ui/kit.h"

constexpr int kChatWrapRows = 8;        // rows shown of one stored line at most
constexpr int kChatWrapRowBytes = 512;  // 511 characters and the terminator

struct ChatRect {
  int x, y, w, h;
};

int chat_wrap(TTF_Font* font, const char* text, int width, char rows[kChatWrapRows][kChatWrapRowBytes]);
int chat_line_rows(const char* line, TTF_Font* font, int width);
int chat_first_visible(const MessageLog* log, int visible_rows, int scroll_back, TTF_Font* font,
                       int width);
int chat_line_at(const MessageLog* log, ChatRect rect, TTF_Font* font, int scroll_back);
void chat_view_draw(MessageLog* log, ChatRect rect, TTF_Font* font, int scroll_back);
Rgb name_colour(const char* name);

// The mouse part of chat_view_draw: a click in the view starts a selection (or clears it
// below the last line); while the left button stays held the selection follows the
// pointer from its anchor.
void chat_selection_update(MessageLog* log, ChatRect rect, TTF_Font* font, int scroll_back,
                           int left_held);

// The mouse wheel over a chat view: dy rows further back (positive) or forward, kept
// between 0 and the log's row count.
void chat_view_scroll(MessageLog* log, int dy);
