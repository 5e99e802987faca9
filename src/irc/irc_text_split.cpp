/*
 * Works out how much chat text one line can carry and where to cut it, so that no UTF-8 character
 * is split between two messages.
 */
#include "irc/irc_text_split.h"

#include <cstring>

#include "irc/irc_session.h"

namespace {
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
constexpr size_t USER_MAX = 10;
constexpr size_t HOST_MAX = 63;
}  // namespace

size_t irc_utf8_fit(const char* text, size_t max_bytes) {
  size_t length = std::strlen(text);
  if (length <= max_bytes) return length;
  if (max_bytes == 0) return 1;
  // Steps back while the first byte left out is a continuation: "aé" is 3 bytes, and with a limit
  // of 2 the cut moves to 1.
  size_t cut = max_bytes;
  while (cut > 0 && is_continuation(static_cast<unsigned char>(text[cut]))) --cut;
  if (cut > 0) return cut;
  // Not even the first character fits: it goes whole.
  size_t first = 1;
  while (first < length && is_continuation(static_cast<unsigned char>(text[first]))) ++first;
  return first;
}

size_t irc_privmsg_room(const char* target) {
  // ":nick!user@host PRIVMSG target :text\r\n"
  size_t used = 1 + std::strlen(g_irc.nick) + 1 + USER_MAX + 1 + HOST_MAX + std::strlen(" PRIVMSG ") +
                std::strlen(target) + std::strlen(" :") + 2;
  // A 6-letter nick and a 13-letter target use 108 bytes, leaving 404.
  size_t line = IRC_LINE_MAX;
  return used + 32 < line ? line - used : 32;
}
