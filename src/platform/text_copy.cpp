/*
 * Appending is a copy into the space left after the existing text.
 */
#include "platform/text_copy.h"

#include <cstring>

void text_copy(char* dst, size_t size, const char* src) {
  if (size == 0) return;
  size_t n = 0;
  if (src) {
    while (n + 1 < size && src[n] != '\0') ++n;
    std::memcpy(dst, src, n);
  }
  dst[n] = '\0';
}

void text_append(char* dst, size_t size, const char* src) {
  if (size == 0) return;
  // With size 8 and 7 bytes used, text_copy gets size 1 and adds nothing.
  size_t used = strnlen(dst, size - 1);
  text_copy(dst + used, size - used, src);
}
