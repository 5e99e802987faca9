#include <cstring>

#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_session.h"
#include "irc/irc_words.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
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

void handle_welcome() {
  g_irc.state = IRC_WELCOMED;
  g_irc.phase_ms = clock_ms();
  g_irc.cap_state = 3;
  for (int& joined : g_irc.lobby_joined) joined = 0;
  irc_log_add("*** registered with %s ***", g_settings.irc_server);
  for (const char* channel : IRC_LOBBY_CHANNELS) irc_sendf("JOIN %s", channel);
  text_copy(g_irc.chat_channel, sizeof g_irc.chat_channel, IRC_LOBBY_CHANNELS[0]);
  status_set("IRC: JOINING %d lobby channels...", IRC_LOBBY_COUNT);
}

void handle_nick_in_use(const char* params) {
  if (g_irc.state >= IRC_WELCOMED) {
    // A /nick request was refused: the current nick stays, the server's reason is shown.
    irc_handle_numeric("433", params);
    return;
  }
  if (std::strlen(g_settings.irc_nick) > 29) {
    irc_log_add("!! nick exhausted, disconnecting");
    irc_disconnect();
    return;
  }
  text_append(g_settings.irc_nick, sizeof g_settings.irc_nick, "_");
  irc_sendf("NICK %s", g_settings.irc_nick);
  irc_log_add("-- nick in use, retrying as %s --", g_settings.irc_nick);
  text_copy(g_settings.player_name, sizeof g_settings.player_name, g_settings.irc_nick);
  sanitize_player_name();
}

bool is_join_refusal(const char* command) {
  static const char* const codes[] = {"403", "471", "473", "474", "475"};
  for (const char* code : codes) {
    if (std::strcmp(command, code) == 0) return true;
  }
  return false;
}
}  // namespace

void irc_handle_registration(const char* command, const char* params) {
  if (std::strcmp(command, "CAP") == 0) {
    handle_cap(params);
  } else if (std::strcmp(command, "001") == 0) {
    handle_welcome();
  } else {
    handle_nick_in_use(params);
  }
}

void irc_handle_numeric(const char* command, const char* params) {
  char target[IRC_LINE_SIZE];
  char second[IRC_LINE_SIZE];
  irc_read_word(irc_read_word(params, target, sizeof target), second, sizeof second);
  if (std::strcmp(command, "421") == 0 && irc_text_ieq(second, "CAP")) return;
  if (is_join_refusal(command) && irc_lobby_index(second) >= 0) return;
  const char* colon = std::strchr(params, ':');
  if (colon) irc_log_add("-- %s", colon + 1);
}
