#pragma once
#include <cstddef>

// Word-level reading of IRC parameters. Words are separated by spaces; copies are cut to
// the destination's size.
const char* irc_skip_spaces(const char* text);
const char* irc_strip_colon(const char* text);  // at most one leading ':'

// Copies the word at text (up to the next space or the end) and returns what follows it,
// spaces skipped. The word is cut to out_size - 1 characters.
const char* irc_read_word(const char* text, char* out, size_t out_size);
