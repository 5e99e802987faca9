#pragma once

// Character tests that ignore the locale: names, keys and command words are plain ASCII,
// and every other byte (UTF-8 included) is simply "not a letter".
inline bool ascii_is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool ascii_is_digit(char c) { return c >= '0' && c <= '9'; }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Case-insensitive equality of two texts (ASCII letters only).
inline bool ascii_equals_nocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (ascii_lower(*a) != ascii_lower(*b)) return false;
    if (*a == '\0') return true;
  }
}

// Whether text begins with prefix, ignoring the case of ASCII letters.
inline bool ascii_starts_with_nocase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    if (ascii_lower(*text) != ascii_lower(*prefix)) return false;
  }
  return true;
}
