#pragma once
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

int field_accepts(unsigned char byte);
void text_insert(const char* utf8);
void text_key(TextKey key);
void clip_select_all();
void clip_copy();
void clip_cut();
void clip_paste();
void clipboard_put_native(const char* text);
