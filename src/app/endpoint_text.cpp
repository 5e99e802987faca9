// Splitting typed or pasted endpoints into host and port: plain text work that the
// settings need before any network code runs.
#include "app/endpoint_text.h"

#include <cstring>

#include "platform/text_copy.h"

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

void strip_brackets(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  if (n >= 2 && text[0] == '[' && text[n - 1] == ']') {
    // Only the n - 2 inner characters move, so the end must be set again: "[::1]" has n = 5, three
    // characters move and text[3] becomes the terminator.
    std::memmove(text, text + 1, n - 2);
    text[n - 2] = '\0';
  }
}

void parse_pasted_endpoint(const char* pasted, char* out_host96, char* out_port16) {
  char work[256];
  text_copy(work, sizeof(work), pasted ? pasted : "");
  work[std::strcspn(work, "\r\n")] = '\0';
  char* text = work;
  while (is_blank(*text)) ++text;
  size_t n = std::strlen(text);
  while (n > 0 && is_blank(text[n - 1])) text[--n] = '\0';
  // Blank input leaves both buffers as the caller filled them, so they need a start value
  // beforehand.
  if (n == 0) return;

  char* close = text[0] == '[' ? std::strchr(text, ']') : nullptr;
  if (close) {
    *close = '\0';
    text_copy(out_host96, 96, text + 1);
    // Anything else after the bracket is dropped, and "[::1]:" leaves the port buffer unchanged.
    if (close[1] == ':' && close[2] != '\0') text_copy(out_port16, 16, close + 2);
    return;
  }
  char* colon = std::strchr(text, ':');
  // Exactly one colon separates a port: "host:6667" is split, "::1" stays whole.
  bool single_colon = colon && std::strchr(colon + 1, ':') == nullptr;
  if (!single_colon) {
    text_copy(out_host96, 96, text);
    return;
  }
  *colon = '\0';
  text_copy(out_host96, 96, text);
  if (colon[1] != '\0') text_copy(out_port16, 16, colon + 1);
}
