/*
 * Turns typed text into a channel name fit for an IRC command, in place, falling back to a default
 * when nothing usable is left.
 */
#include <cstring>

#include "irc/irc_session.h"
#include "platform/text_copy.h"

namespace {
const char* DEFAULT_CHANNEL = "#TalvexLauncher";

bool only_blanks(const char* text) {
  for (; *text; ++text) {
    if (*text != ' ' && *text != '\t') return false;
  }
  return true;
}

bool dropped_from_channel(unsigned char c) { return c < 32 || c == 127 || c == ' ' || c == ','; }
}  // namespace

void sanitize_channel(char* channel64) {
  if (only_blanks(channel64)) {
    text_copy(channel64, IRC_CHANNEL_SIZE, DEFAULT_CHANNEL);
    return;
  }
  // One byte longer than the name, leaving room for an added '#'.
  char source[IRC_CHANNEL_SIZE + 1];
  source[0] = '\0';
  if (channel64[0] != '#' && channel64[0] != '&') text_copy(source, sizeof source, "#");
  text_append(source, sizeof source, channel64);

  char result[IRC_CHANNEL_SIZE];
  int n = 0;
  for (const char* p = source; *p && n < IRC_CHANNEL_SIZE - 1; ++p) {
    if (!dropped_from_channel(static_cast<unsigned char>(*p))) result[n++] = *p;
  }
  result[n] = '\0';
  // Only the leading sign survived, as with "#,".
  if (n < 2) {
    text_copy(channel64, IRC_CHANNEL_SIZE, DEFAULT_CHANNEL);
    return;
  }
  // Keeps at most 49 characters, sign included.
  if (n > 49) result[49] = '\0';
  text_copy(channel64, IRC_CHANNEL_SIZE, result);
}
