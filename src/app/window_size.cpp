#include "app/window_size.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The largest scale in quarters of the picture (at most twice, at least the smallest
// window) whose size fits within room_w x room_h.
int scale_quarters(int room_w, int room_h) {
  for (int q = 8; q > 3; --q) {
    if (kPictureW * q / 4 <= room_w && kPictureH * q / 4 <= room_h) return q;
  }
  return 3;
}

// The start of a side of length `size` centred in a room of `room` after `start`; a side
// that does not fit begins at the room's start, so the title bar stays on the screen.
int centred(int start, int room, int size) { return start + std::max(0, (room - size) / 2); }
}  // namespace

ScreenBox window_start_place(int saved_w, int saved_h, ScreenBox usable, WindowFrame frame) {
  bool known = usable.w > 0 && usable.h > 0;
  int room_w = usable.w - frame.left - frame.right;
  int room_h = usable.h - frame.top - frame.bottom;
  int w = kPictureW, h = kPictureH;
  if (saved_w > 0 && saved_h > 0) {
    w = known ? std::min(saved_w, room_w) : saved_w;
    h = known ? std::min(saved_h, room_h) : saved_h;
  } else if (known) {
    int q = scale_quarters(room_w, room_h);
    w = kPictureW * q / 4;
    h = kPictureH * q / 4;
  }
  w = std::max(w, kWindowMinW);
  h = std::max(h, kWindowMinH);
  if (!known) return ScreenBox{0, 0, w, h};
  return ScreenBox{centred(usable.x + frame.left, room_w, w), centred(usable.y + frame.top, room_h, h),
                   w, h};
}

int window_side_parse(const char* text) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < kWindowSideMin || v > kWindowSideMax) return 0;
  return static_cast<int>(v);
}
