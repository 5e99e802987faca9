#pragma once

// The arguments editor's window state, read by the frame loop's Escape and wheel.
extern int editor_open;
extern int editor_scroll;
extern int bits_open;

void draw_args_editor();
