#pragma once
#include <cstddef>
#include <string>

// The single text focus shared by every editable buffer, and the editing operations
// that act on it.

struct TextFocus {
  char* field = nullptr;  // the buffer receiving typing, or none
  int capacity = 0;       // its size in bytes, terminator included
  int caret = 0;          // byte offset on a UTF-8 character boundary
  int selected = 0;       // the whole field is selected
};

extern TextFocus g_focus;

void focus_drop();

// Gives a chat input the focus by keyboard: caret and selection are left as they are.
void focus_chat_input(char* buffer, int capacity);

enum TextKey { KEY_BACKSPACE, KEY_DELETE, KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END };

// The class test for the focused buffer: digits and "." for IPv4 fields, hex digits,
// ":" and "%" for IPv6 fields, digits for ports, letters, digits, "_", "-" and space for
// the two names, any byte from 32 up except 127 elsewhere.
int field_accepts(unsigned char byte);
void text_insert(const char* utf8);
void text_key(TextKey key);
void clip_select_all();
void clip_copy();
void clip_cut();
void clip_paste();
void clipboard_put_native(const char* text);
// The system clipboard's text; empty when it holds none.
std::string clipboard_read();

// Length of the longest prefix of text that has at most limit bytes and ends on a UTF-8
// character boundary.
size_t utf8_cut(const char* text, size_t limit);
