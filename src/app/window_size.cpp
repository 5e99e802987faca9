#include "app/window_size.h"

#include <cstdlib>

void window_start_size(int saved_w, int saved_h, int desktop_w, int* w, int* h) {
  if (saved_w > 0 && saved_h > 0) {
    *w = saved_w;
    *h = saved_h;
  } else if (desktop_w > 2 * kPictureW) {
    *w = 2 * kPictureW;
    *h = 2 * kPictureH;
  } else {
    *w = kPictureW;
    *h = kPictureH;
  }
}

int window_side_parse(const char* text) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < kWindowSideMin || v > kWindowSideMax) return 0;
  return static_cast<int>(v);
}
