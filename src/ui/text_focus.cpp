/*
 * Points the shared text focus at a buffer or clears it.
 */
#include "ui/text_entry.h"

TextFocus g_focus;

void focus_drop() { g_focus.field = nullptr; }

void focus_chat_input(char* buffer, int capacity) {
  g_focus.field = buffer;
  g_focus.capacity = capacity;
}
