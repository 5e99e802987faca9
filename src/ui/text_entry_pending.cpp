// Text editing and the clipboard do nothing until text entry is built.
#include "ui/text_entry.h"

int field_accepts(unsigned char) { return 0; }
void text_insert(const char*) {}
void text_key(TextKey) {}
void clip_select_all() {}
void clip_copy() {}
void clip_cut() {}
void clip_paste() {}
void clipboard_put_native(const char*) {}
