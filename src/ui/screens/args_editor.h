#pragma once

// The arguments editor and its bit picker, drawn over the game lobby screen. The choices
// themselves live with the schema (args/); this is only what the form shows.
extern int editor_open;
extern int editor_personal;  // 1: the editor lists personal entries, 0: shared ones
extern int editor_scroll;    // first listed entry shown
extern int bits_open;
extern int bits_entry;  // schema index of the entry the bit picker edits, -1 for none

void open_args_editor(int personal);
void draw_args_editor();
