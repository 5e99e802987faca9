/*
 * Splits IRC parameters into words, each read returning where the next one starts.
 */
#include "irc/irc_words.h"

const char* irc_skip_spaces(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

const char* irc_strip_colon(const char* text) { return *text == ':' ? text + 1 : text; }

const char* irc_read_word(const char* text, char* out, size_t out_size) {
  size_t n = 0;
  for (; *text && *text != ' '; ++text) {
    // Excess characters are dropped but still consumed, so the next read starts at a new word.
    if (n + 1 < out_size) out[n++] = *text;
  }
  if (out_size > 0) out[n] = '\0';
  return irc_skip_spaces(text);
}
