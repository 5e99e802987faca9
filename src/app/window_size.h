#pragma once
// The window's size: the launcher draws a fixed 900 x 620 picture, scaled to whatever
// size the player gives the window.

constexpr int kPictureW = 900;
constexpr int kPictureH = 620;

// The smallest window: three quarters of the picture, where its 13-pixel text is still
// about 10 pixels high and readable. The window is never made smaller, even on a screen
// too small for it: a window that can be moved beats one that cannot be read.
constexpr int kWindowMinW = kPictureW * 3 / 4;
constexpr int kWindowMinH = kPictureH * 3 / 4;

// A size read from launcher.cfg counts when both sides lie in this range; anything
// else (a hand edit, a damaged file) is ignored.
constexpr int kWindowSideMin = 200;
constexpr int kWindowSideMax = 16384;

// A rectangle on the desktop, in screen pixels.
struct ScreenBox {
  int x, y, w, h;
};

// What the desktop draws around the window's inside: the title bar on top, the borders.
struct WindowFrame {
  int top, left, bottom, right;
};

// Room for a title bar and borders while the real ones are not known yet (before the
// window is shown, or where the system does not tell).
constexpr WindowFrame kWindowFrameGuess = {40, 8, 8, 8};

// Where the window's inside opens (position and size), so that the whole window, frame
// included, lies in the usable area of the display (the desktop less its panels and
// docks). The size is the one kept from the last run when there is one (both sides
// non-zero), cut to the usable area; else twice the picture where that fits, else the
// largest quarter step of the picture that fits; never below the smallest window. An
// unknown usable area (zero size) gives the picture's own size.
ScreenBox window_start_place(int saved_w, int saved_h, ScreenBox usable, WindowFrame frame);

// A saved size value as launcher.cfg holds it; 0 (none) for text out of range.
int window_side_parse(const char* text);
