#pragma once
// The arguments editor's compact value field: a small box on an entry's value that takes
// the text focus when clicked, with the kit's caret rules.

// Draws the field at (x, y, w, h) on buffer (capacity bytes with the terminator). The
// text is clipped to the inner area 4 pixels inside the box on the left and right and 2
// above and below.
void ui_value_field(int x, int y, int w, int h, char* buffer, int capacity);
