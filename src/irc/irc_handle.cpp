/*
 * Takes one line from the server apart and hands it to the code that acts on it. irc_handle_line
 * drops message tags, notes that the server is alive, and splits the rest into sender, command and
 * parameters; dispatch then picks the handler by command. Registration, numeric replies and
 * channel events are handled elsewhere, while PING, NOTICE and ERROR are dealt with here. Until a
 * channel is joined, commands without a text line of their own are also logged raw.
 */
#include <cstring>

#include "app/message_log.h"
#include "irc/irc_channel_events.h"
#include "irc/irc_session.h"
#include "irc/irc_words.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
void handle_notice(const char* params) {
  const char* space = std::strchr(params, ' ');
  if (!space) {
    irc_log_add("-- %s", params);
    return;
  }
  // Drops the target word: "* :Looking up your host" is logged as "Looking up your host".
  irc_log_add("-- %s", irc_strip_colon(irc_skip_spaces(space)));
}

void handle_error(const char* params) {
  irc_log_add("!! IRC ERROR: %s", irc_strip_colon(params));
  irc_connection_lost("the server closed the link", true);
}

// The replies for a nick that is malformed, in use or in collision. They go to the registration
// code instead of the general numeric handler.
bool is_nick_refusal(const char* command) {
  return std::strcmp(command, "432") == 0 || std::strcmp(command, "433") == 0 ||
         std::strcmp(command, "436") == 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Notices, errors, numeric replies and the channel events show as a line of their own;
// the raw trace of the registration dialogue covers the rest, so each server line shows
// once.
bool shown_as_text(const char* command) {
  static const char* const shown[] = {"NOTICE", "ERROR", "JOIN", "PART", "QUIT",
                                      "KICK",   "NICK",  "PRIVMSG"};
  if (is_digit(command[0])) return true;
  for (const char* word : shown) {
    if (std::strcmp(command, word) == 0) return true;
  }
  return false;
}

// The numerics with a handler of their own must be tested before the general digit test at the
// end, which would otherwise take them. 001 and 366 go to both. An unknown word is ignored.
void dispatch(const char* sender, const char* command, const char* params) {
  if (std::strcmp(command, "PING") == 0) {
    irc_sendf("PONG :%s", irc_strip_colon(params));
  } else if (std::strcmp(command, "CAP") == 0 || is_nick_refusal(command)) {
    irc_handle_registration(command, params);
  } else if (std::strcmp(command, "001") == 0) {
    irc_handle_registration(command, params);
    irc_handle_numeric(command, params);  // the server's welcome text
  } else if (std::strcmp(command, "NOTICE") == 0) {
    handle_notice(params);
  } else if (std::strcmp(command, "JOIN") == 0) {
    irc_on_join(sender, irc_strip_colon(params));
  } else if (std::strcmp(command, "PART") == 0 || std::strcmp(command, "QUIT") == 0) {
    // PART and QUIT share a handler; the first letter tells it which one came.
    irc_on_leave(sender, params, command[0] == 'P');
  } else if (std::strcmp(command, "KICK") == 0) {
    irc_on_kick(params);
  } else if (std::strcmp(command, "NICK") == 0) {
    irc_on_nick(sender, irc_strip_colon(params));
  } else if (std::strcmp(command, "353") == 0) {
    irc_on_names(params);
  } else if (std::strcmp(command, "366") == 0) {
    irc_on_names_end();
    irc_handle_numeric(command, params);
  } else if (std::strcmp(command, "PRIVMSG") == 0) {
    irc_on_privmsg(sender, params);
  } else if (std::strcmp(command, "ERROR") == 0) {
    handle_error(params);
  } else if (is_digit(command[0])) {
    irc_handle_numeric(command, params);
  }
}
}  // namespace

void irc_handle_line(const char* line) {
  // Message tags carry nothing this client uses.
  if (line[0] == '@') {
    const char* space = std::strchr(line, ' ');
    if (!space) return;
    line = irc_skip_spaces(space);
  }
  g_irc.last_line_ms = clock_ms();
  // Any line shows that the link works, so a ping still waiting for its answer is settled by it,
  // not just by a PONG.
  g_irc.ping_sent_ms = 0;
  char work[IRC_LINE_SIZE];
  text_copy(work, sizeof work, line);

  char sender[IRC_NICK_SIZE] = "";
  const char* rest = work;
  if (work[0] == ':') {
    const char* space = std::strchr(work, ' ');
    if (!space) return;
    size_t prefix_len = static_cast<size_t>(space - (work + 1));
    // The search stops at the end of the prefix, so a '!' in the message text is not mistaken for
    // the end of the nick. ":ann!a@host JOIN #x" has a prefix of 10 characters and gives "ann"; a
    // server prefix without '!' is taken whole, up to the nick size.
    const char* bang = static_cast<const char*>(std::memchr(work + 1, '!', prefix_len));
    size_t nick_len = bang ? static_cast<size_t>(bang - (work + 1)) : prefix_len;
    if (nick_len > IRC_NICK_SIZE - 1) nick_len = IRC_NICK_SIZE - 1;
    std::memcpy(sender, work + 1, nick_len);
    sender[nick_len] = '\0';
    rest = space;
  }
  // As large as the working copy, so no command word is cut.
  char command[IRC_LINE_SIZE];
  const char* params = irc_read_word(irc_skip_spaces(rest), command, sizeof command);
  g_irc.activity_ms = clock_ms();
  // Logged before dispatch, which may change the state tested here and add log lines of its own.
  if (g_irc.state < IRC_IN_CHANNEL && !shown_as_text(command)) irc_log_add("<< %s", work);
  dispatch(sender, command, params);
}
