#pragma once

// The reachability mark of one player row on the lobby screen, drawn with its top-left
// corner at (x, y) in the small font: "UDP 3/3" in the theme's ok colour, "UDP 1/3 NOT Bob"
// in its error colour, "?" dimmed for a player whose launcher has no check; cut with
// "..." to at most max_w pixels. Returns the width drawn.
int draw_reach_marks(int x, int y, int slot, int max_w);
