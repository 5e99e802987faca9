#pragma once

// The arguments editor and its bit picker, drawn over the game lobby screen. The choices
// themselves live with the schema (args/); this is only what the form shows. Its state
// is its own: read through these, changed by the calls below.
bool args_editor_open();
int args_editor_personal();  // 1: the editor lists personal entries, 0: shared ones
int args_editor_scroll();    // first listed entry shown
bool bit_picker_open();
int bit_picker_entry();  // schema index of the entry the picker edits, -1 for none

// Opens the editor on one kind of entries at the top of the list.
void open_args_editor(int personal);
// Opens it again where its list was (a schema chosen while the lobby shows).
void args_editor_show(int personal);
void open_bit_picker(int entry);
void bit_picker_close();
// Closes the picker and the editor and forgets where the list was.
void args_editor_reset();

// Escape: the picker closes first, then the editor; false when neither was open.
bool args_editor_escape();
// The mouse wheel over the open editor moves its list; false when it is closed.
bool args_editor_wheel(int dy);

void draw_args_editor();
