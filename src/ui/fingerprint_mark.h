#pragma once

// The files mark of one player row, drawn with its top-left corner at (x, y) in the small
// font and the theme's error colour ("(!) GRP: Atomic 1.4/1.5 vs shareware 1.3D"), "?"
// dimmed for a launcher that does not report its files. Where the whole text is wider
// than max_w only its first difference is drawn, cut to fit. Returns the width drawn.
int draw_fingerprint_mark(int x, int y, int max_w, int slot);
