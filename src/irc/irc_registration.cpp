/*
 * Handles the server's replies around registration and the numerics that follow it. CAP
 * negotiation is ended at once, a refused nick is replaced until the tries run out, and 001 turns
 * the connection into a welcomed session that joins its channels. After that, refused joins update
 * the lobby flags and may move the chat to another channel, while a timer asks for the wanted nick
 * again. g_irc.nick is the nick in use or on offer, and g_settings.irc_nick stays the one the
 * player wants.
 */
#include <cstdio>
#include <cstring>

#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_nick_choice.h"
#include "irc/irc_session.h"
#include "irc/irc_words.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/text_copy.h"

namespace {
constexpr uint32_t NICK_RECLAIM_MS = 60000;

// After the target word, "* LS :sasl" leaves "LS :sasl", so the subcommand is compared as a
// prefix. No capability is requested here; CAP END is the answer in each case, because a server
// that supports CAP holds back the welcome until it arrives.
void handle_cap(const char* params) {
  if (!params[0]) return;
  char word[IRC_LINE_SIZE];
  const char* sub = irc_read_word(params, word, sizeof word);  // skip the target
  if (std::strncmp(sub, "LS", 2) == 0 || std::strncmp(sub, "ACK", 3) == 0 ||
      std::strncmp(sub, "NAK", 3) == 0) {
    irc_sendf("CAP END");
    g_irc.cap_state = 2;
  }
}

void player_name_follows_nick() {
  text_copy(g_settings.player_name, sizeof g_settings.player_name, g_irc.nick);
  sanitize_player_name();
}

// One JOIN line for the lobby channels and those joined with /join before a reconnect.
void join_channels() {
  char line[IRC_LINE_MAX];
  line[0] = '\0';
  for (const char* channel : IRC_LOBBY_CHANNELS) {
    if (line[0]) text_append(line, sizeof line, ",");
    text_append(line, sizeof line, channel);
  }
  for (int i = 0; i < g_irc.extra_count; ++i) {
    // The 8 bytes cover the comma, "JOIN " and the closing CR LF, so the whole command stays
    // within one IRC line. The first channel that does not fit ends the list, even if a later one
    // is shorter.
    if (std::strlen(line) + std::strlen(g_irc.extra_channels[i]) + 8 >= sizeof line) break;
    text_append(line, sizeof line, ",");
    text_append(line, sizeof line, g_irc.extra_channels[i]);
  }
  irc_sendf("JOIN %s", line);
}

// Resets what belongs to one session: the timers, the send budget and the lobby flags. The nick is
// settled first, because the player name is copied from it.
void handle_welcome(const char* params) {
  // The server names the session's nick; it may have shortened the one asked for.
  char nick[IRC_NICK_SIZE];
  irc_read_word(params, nick, sizeof nick);
  if (nick[0] && std::strcmp(nick, "*") != 0) text_copy(g_irc.nick, sizeof g_irc.nick, nick);
  player_name_follows_nick();
  uint32_t now = clock_ms();
  g_irc.state = IRC_WELCOMED;
  g_irc.phase_ms = now;
  g_irc.cap_state = 3;
  // Counting from the welcome puts the first attempt to regain the wanted nick a full minute
  // later.
  g_irc.nick_reclaim_ms = now;
  g_irc.reconnecting = 0;
  // The delays start over only once the session has stayed up (see irc_connection_lost).
  g_irc.welcomed_ms = now;
  // Servers count lines against flood only from here; the registration lines are free.
  g_irc.out.tokens = irc_send_budget().burst;
  g_irc.out.refill_ms = now;
  for (int& joined : g_irc.lobby_joined) joined = 0;
  for (int& refused : g_irc.lobby_refused) refused = 0;
  g_irc.chat_settled = 0;
  irc_log_add("*** registered with %s ***", g_settings.irc_server);
  if (!irc_text_ieq(g_irc.nick, g_settings.irc_nick)) {
    irc_log_add("-- the server calls you %s --", g_irc.nick);
  }
  join_channels();
  // Chosen before any join is confirmed; a refusal moves it later if another lobby has been
  // joined.
  text_copy(g_irc.chat_channel, sizeof g_irc.chat_channel, IRC_LOBBY_CHANNELS[0]);
  status_set("IRC: JOINING %d lobby channels...", IRC_LOBBY_COUNT);
}

// Writes two digits and a zero, so out3 needs 3 bytes. Bytes 137 and 42 give "72". Without system
// randomness the low bytes of the clock are used, which is enough to vary a nick.
void random_digits(char* out3) {
  unsigned char bytes[2] = {0, 0};
  if (!platform_random_bytes(bytes, sizeof bytes)) {
    uint32_t now = clock_ms();
    bytes[0] = static_cast<unsigned char>(now);
    bytes[1] = static_cast<unsigned char>(now >> 8);
  }
  out3[0] = static_cast<char>('0' + bytes[0] % 10);
  out3[1] = static_cast<char>('0' + bytes[1] % 10);
  out3[2] = '\0';
}

void give_up_nick(const char* reason) {
  irc_log_add("!! nick refused by the server: %s; choose another on the IRC settings screen", reason);
  status_set("IRC: nick refused by the server: %s; choose another on the IRC settings screen", reason);
  irc_disconnect();
}

// The parameters read as current nick, refused nick, then the reason after a colon; without a
// colon the command number stands in for the reason. Before the welcome a new nick must be
// offered, or registration cannot finish. Afterwards the session still has a working nick, so
// nothing is sent.
void handle_nick_refused(const char* command, const char* params) {
  char target[IRC_NICK_SIZE];
  char refused[IRC_NICK_SIZE];
  irc_read_word(irc_read_word(params, target, sizeof target), refused, sizeof refused);
  const char* colon = std::strchr(params, ':');
  const char* reason = colon ? colon + 1 : command;
  if (g_irc.state >= IRC_WELCOMED) {
    // A try to take back the wanted nick is refused quietly; a /nick shows the server's text.
    bool reclaim = irc_text_ieq(refused, g_settings.irc_nick) && !irc_text_ieq(refused, g_irc.requested_nick);
    // Cleared only after reclaim is worked out: if it were emptied first, a refused /nick for the
    // wanted nick would pass for a quiet reclaim and go unreported.
    if (irc_text_ieq(refused, g_irc.requested_nick)) g_irc.requested_nick[0] = '\0';
    if (!reclaim) irc_handle_numeric(command, params);
    return;
  }
  if (g_irc.nick_tries >= IRC_NICK_TRIES) {
    give_up_nick(reason);
    return;
  }
  // Only 432 means the nick itself is malformed; any other refusal needs a different nick, so it
  // gets digits at once.
  bool taken = std::strcmp(command, "432") != 0;
  int limit = g_irc.nicklen > 0 ? g_irc.nicklen : IRC_DEFAULT_NICKLEN;
  char digits[3];
  random_digits(digits);
  char next[IRC_NICK_SIZE];
  // Built from the wanted nick each time, not from the last offer, so digits do not pile up:
  // "DukePla12" may be followed by "DukePla47".
  irc_fallback_nick(g_settings.irc_nick, refused[0] ? refused : g_irc.nick, limit, taken, digits, next,
                    sizeof next);
  g_irc.nick_tries++;
  irc_log_add("-- nick %s refused (%s %s), trying %s (%d/%d) --", refused[0] ? refused : g_irc.nick,
              command, reason, next, g_irc.nick_tries, IRC_NICK_TRIES);
  text_copy(g_irc.nick, sizeof g_irc.nick, next);
  irc_sendf("NICK %s", g_irc.nick);
}

bool is_join_refusal(const char* command) {
  static const char* const codes[] = {"403", "471", "473", "474", "475", "477"};
  for (const char* code : codes) {
    if (std::strcmp(command, code) == 0) return true;
  }
  return false;
}

// Once a channel has been joined, later refusals no longer replace the status text. The flags are
// 0 or 1, so their sum is the number of refusals.
void report_lobby_state() {
  if (g_irc.state == IRC_IN_CHANNEL) return;
  int refused = 0;
  for (int flag : g_irc.lobby_refused) refused += flag;
  if (refused == IRC_LOBBY_COUNT) {
    status_set("IRC: every lobby channel refused the join (see the IRC log)");
  } else {
    status_set("IRC: JOINING lobby channels... (%d refused)", refused);
  }
}

// A channel refused the join: the log says which and why; chat never stays on it.
void handle_join_refusal(const char* command, const char* channel, const char* params) {
  const char* colon = std::strchr(params, ':');
  const char* reason = colon ? colon + 1 : command;
  int lobby = irc_lobby_index(channel);
  if (lobby >= 0) {
    g_irc.lobby_refused[lobby] = 1;
    g_irc.lobby_joined[lobby] = 0;
    irc_log_add("!! lobby %s refused the join (%s): %s", channel, command, reason);
    report_lobby_state();
  } else {
    irc_log_add("-- %s", reason);
    irc_forget_channel(channel);
  }
  // The first lobby's name alone does not prove a join, so its own flag is checked as well.
  bool any_joined = std::strcmp(irc_first_joined_lobby(), IRC_LOBBY_CHANNELS[0]) != 0 || g_irc.lobby_joined[0];
  if (irc_text_ieq(channel, g_irc.chat_channel) && any_joined) {
    text_copy(g_irc.chat_channel, sizeof g_irc.chat_channel, irc_first_joined_lobby());
    irc_log_add("*** chat now in %s ***", g_irc.chat_channel);
    // The list belongs to the channel just left; NAMES asks for the members of the new one.
    users_clear();
    irc_sendf("NAMES %s", g_irc.chat_channel);
  }
}
}  // namespace

// Whatever is neither CAP nor 001 is treated as a nick refusal, so callers must pass no other
// commands.
void irc_handle_registration(const char* command, const char* params) {
  if (std::strcmp(command, "CAP") == 0) {
    handle_cap(params);
  } else if (std::strcmp(command, "001") == 0) {
    handle_welcome(params);
  } else {
    handle_nick_refused(command, params);
  }
}

// A 421 about CAP only says that the server does not know the command, so it is not shown.
// Numerics without special handling are logged by the text after their first colon, and dropped if
// there is none.
void irc_handle_numeric(const char* command, const char* params) {
  char target[IRC_LINE_SIZE];
  char second[IRC_LINE_SIZE];
  irc_read_word(irc_read_word(params, target, sizeof target), second, sizeof second);
  if (std::strcmp(command, "421") == 0 && irc_text_ieq(second, "CAP")) return;
  if (std::strcmp(command, "005") == 0) {
    irc_apply_isupport(params);
    return;
  }
  if (is_join_refusal(command)) {
    handle_join_refusal(command, second, params);
    return;
  }
  const char* colon = std::strchr(params, ':');
  if (colon) irc_log_add("-- %s", colon + 1);
}

void irc_nick_reclaim_poll() {
  if (g_irc.state < IRC_WELCOMED || irc_text_ieq(g_irc.nick, g_settings.irc_nick)) return;
  // A server with NICKLEN 9 cannot grant the ten letters of "DukePlayer", so asking each minute
  // would be pointless.
  if (g_irc.nicklen > 0 && std::strlen(g_settings.irc_nick) > static_cast<size_t>(g_irc.nicklen)) return;
  uint32_t now = clock_ms();
  if (now - g_irc.nick_reclaim_ms < NICK_RECLAIM_MS) return;
  // Set whether or not the request succeeds, which limits it to one a minute.
  g_irc.nick_reclaim_ms = now;
  irc_sendf("NICK %s", g_settings.irc_nick);
}
