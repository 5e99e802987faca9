#pragma once
// The window's size: the launcher draws a fixed 900 x 620 picture, scaled to whatever
// size the player gives the window.

constexpr int kPictureW = 900;
constexpr int kPictureH = 620;

// A size read from launcher.cfg counts when both sides lie in this range; anything
// else (a hand edit, a damaged file) is ignored.
constexpr int kWindowSideMin = 200;
constexpr int kWindowSideMax = 16384;

// The size the window opens at: the one kept from the last run when there is one (both
// sides non-zero), else twice the picture on a desktop wider than twice its width, else
// the picture's own size.
void window_start_size(int saved_w, int saved_h, int desktop_w, int* w, int* h);

// A saved size value as launcher.cfg holds it; 0 (none) for text out of range.
int window_side_parse(const char* text);
