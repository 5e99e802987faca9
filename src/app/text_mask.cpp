#include "app/text_mask.h"

namespace {
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 character at p (2..4), 0 when p does not start one.
int utf8_length(const unsigned char* p) {
  unsigned char c = p[0];
  if (c >= 0xC2 && c <= 0xDF) return is_continuation(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : 0xBF;
    return p[1] >= lo && p[1] <= hi && is_continuation(p[2]) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= lo && p[1] <= hi && is_continuation(p[2]) && is_continuation(p[3]) ? 4 : 0;
  }
  return 0;
}
}  // namespace

void text_mask_controls(char* text, bool keep_newline) {
  const unsigned char* r = reinterpret_cast<const unsigned char*>(text);
  unsigned char* w = reinterpret_cast<unsigned char*>(text);
  while (*r) {
    int n = *r >= 0x80 ? utf8_length(r) : 0;
    // U+0080..U+009F written as UTF-8 are the same C1 controls as the lone bytes.
    bool c1_character = n == 2 && r[0] == 0xC2 && r[1] <= 0x9F;
    if (n > 0 && !c1_character) {
      for (int i = 0; i < n; ++i) *w++ = *r++;
      continue;
    }
    unsigned char c = *r;
    bool control = c1_character || (c < 32 && !(keep_newline && c == '\n')) || c == 127 ||
                   (c >= 0x80 && c <= 0x9F);
    *w++ = control ? '?' : c;
    r += c1_character ? 2 : 1;
  }
  *w = '\0';
}
