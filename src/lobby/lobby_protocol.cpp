/*
 * Splits a received line into command word and argument, and reads whole arguments as numbers
 * through the shared decimal scanner. Nothing is allocated: the argument and file-name pointers
 * handed back point into the caller's text and live only as long as it.
 */
#include "lobby/lobby_protocol.h"

#include <cstdint>

#include "lobby/lobby_numbers.h"

namespace {

bool is_word_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void parse_command(const char* line, char* word16, const char** arg) {
  const char* p = line;
  while (is_word_blank(*p)) ++p;
  int n = 0;
  while (*p != '\0' && !is_word_blank(*p)) {
    // n goes on counting past the buffer, so an overlong word is skipped whole and then recognised
    // by its length.
    if (n <= LOBBY_WORD_MAX) word16[n] = *p;
    ++n;
    ++p;
  }
  // A longer word is no command: cut, it could pass for a real one.
  word16[n <= LOBBY_WORD_MAX ? n : 0] = '\0';
  while (is_word_blank(*p)) ++p;
  *arg = p;
}

long read_number(const char* text) {
  const char* p = text;
  while (is_white_space(*p)) ++p;
  int64_t value = 0;
  if (!scan_signed_decimal(&p, &value)) return 0;
  return clamp_to_int32(value);
}

uint32_t read_unsigned(const char* text) {
  const char* p = text;
  while (is_white_space(*p)) ++p;
  int64_t value = 0;
  if (!scan_signed_decimal(&p, &value)) return 0;
  if (value > int64_t(UINT32_MAX)) return UINT32_MAX;
  // -1 gives 4294967295, and so does -4294967296 or lower, instead of wrapping round to 0.
  if (value < -int64_t(UINT32_MAX)) return UINT32_MAX;
  return static_cast<uint32_t>(value);  // a negative value wraps modulo 2^32
}

const char* exe_file_name(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}
