/*
 * Builds a replacement nick that fits the server's limit, either by cutting the wanted one or by
 * ending it in digits.
 */
#include "irc/irc_nick_choice.h"

#include <cstring>

#include "irc/irc_session.h"
#include "platform/text_copy.h"

void irc_fallback_nick(const char* wanted, const char* refused, int limit, bool taken,
                       const char* digits, char* out, size_t out_size) {
  if (limit < 1) limit = IRC_DEFAULT_NICKLEN;
  // Leaves room for the terminating zero in out.
  if (static_cast<size_t>(limit) >= out_size) limit = static_cast<int>(out_size) - 1;
  char cut[IRC_NICK_SIZE];
  text_copy(cut, sizeof cut, wanted);
  if (std::strlen(cut) > static_cast<size_t>(limit)) cut[limit] = '\0';
  // A cut that equals the refused nick would only be refused again, so it goes on to the digits.
  if (!taken && !irc_text_ieq(cut, refused)) {
    text_copy(out, out_size, cut);
    return;
  }
  size_t tail = std::strlen(digits);
  // At least one character of the nick stays in front: with limit 2 and "12" the tail is "2".
  if (tail > static_cast<size_t>(limit) - 1) tail = static_cast<size_t>(limit) - 1;
  size_t keep = std::strlen(cut);
  if (keep + tail > static_cast<size_t>(limit)) keep = static_cast<size_t>(limit) - tail;
  cut[keep] = '\0';
  text_copy(out, out_size, cut);
  text_append(out, out_size, digits + (std::strlen(digits) - tail));
}
