#pragma once
// The caret rules of the kit's text field, shared with the other editable fields that
// draw themselves (the arguments editor's value fields).
#include <string>

// Width in font_ui of the first bytes of text.
int prefix_width(const std::string& text, int bytes);

// The UTF-8 boundary nearest to a click rel pixels right of the text's start; a tie goes
// to the later boundary, a click past the end to the end.
int caret_at_click(const std::string& text, int rel);

// The caret line at cx during the odd half-seconds, kept inside the inner area that
// starts at x0 and is inner_w wide.
void draw_caret(int cx, int x0, int inner_w, int ty, int font_h);
