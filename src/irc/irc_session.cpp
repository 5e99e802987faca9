/*
 * Sends formatted lines for the one IRC session and answers questions about its nick and channels.
 * A line is formatted, sorted by its command word, queued in the session and flushed at once. The
 * lobby table's index is also the slot in lobby_joined.
 */
#include "irc/irc_session.h"

#include <cstdarg>

#include "app/settings.h"
#include "irc/irc_link.h"
#include "irc/irc_ops.h"
#include "platform/clock.h"

const char* const IRC_LOBBY_CHANNELS[IRC_LOBBY_COUNT] = {"#TalvexLauncher", "#TalvexLauncher-2",
                                                         "#duke3d-rooms"};

IrcSession g_irc;

// Returns 0 once the line is queued, which does not mean it was sent; -1 without a socket or when
// formatting fails.
int irc_sendf(const char* fmt, ...) {
  if (g_irc.socket == NET_NO_SOCKET) return -1;
  char line[24576];
  va_list ap;
  va_start(ap, fmt);
  int n = net_format_line(line, 1, fmt, ap);
  va_end(ap);
  if (n < 0) return -1;
  std::string text(line, static_cast<size_t>(n));
  int kind = irc_line_kind(line);
  std::string channel;
  // "PRIVMSG " takes 8 characters, so the channel starts at 8: with "#duke3d-rooms" the next space
  // is at 21 and 13 characters are taken.
  if (kind == IRC_LINE_ROOM) channel = text.substr(8, text.find(' ', 8) - 8);
  irc_queue_line(&g_irc.out, text, kind, channel);
  // Sent in the same frame when the budget allows; a failed link shows on the next read.
  irc_link_flush();
  return 0;
}

bool irc_in_channel() { return g_irc.state == IRC_IN_CHANNEL; }

namespace {
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool irc_text_ieq(const char* a, const char* b) {
  while (*a && lower_ascii(*a) == lower_ascii(*b)) {
    ++a;
    ++b;
  }
  return *a == '\0' && *b == '\0';
}

bool irc_prefix_ieq(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    // A text shorter than the prefix fails here on its terminator, before anything past it is
    // read.
    if (lower_ascii(*text) != lower_ascii(*prefix)) return false;
  }
  return true;
}

int irc_lobby_index(const char* channel) {
  for (int i = 0; i < IRC_LOBBY_COUNT; ++i) {
    if (irc_text_ieq(channel, IRC_LOBBY_CHANNELS[i])) return i;
  }
  return -1;
}

const char* irc_first_joined_lobby() {
  for (int i = 0; i < IRC_LOBBY_COUNT; ++i) {
    if (g_irc.lobby_joined[i]) return IRC_LOBBY_CHANNELS[i];
  }
  return IRC_LOBBY_CHANNELS[0];
}

bool irc_is_own_nick(const char* nick) { return nick[0] && irc_text_ieq(nick, g_irc.nick); }
