#include "irc/irc_channel_events.h"

#include <cstring>

#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "app/window_hooks.h"
#include "irc/irc_session.h"
#include "irc/irc_words.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
void set_chat_channel(const char* channel) {
  text_copy(g_irc.chat_channel, sizeof g_irc.chat_channel, channel);
}

void own_join(const char* channel) {
  int lobby = irc_lobby_index(channel);
  if (lobby >= 0) {
    g_irc.lobby_joined[lobby] = 1;
    g_irc.lobby_refused[lobby] = 0;
    // Chat goes to the first lobby channel that actually took us in.
    if (!g_irc.chat_settled) {
      g_irc.chat_settled = 1;
      if (!irc_text_ieq(channel, g_irc.chat_channel)) users_clear();
      set_chat_channel(channel);
    }
  } else {
    irc_remember_channel(channel);
  }
  if (g_irc.state < IRC_IN_CHANNEL) {
    g_irc.state = IRC_IN_CHANNEL;
    g_irc.phase_ms = clock_ms();
    status_set("IRC: IN %s", channel);
  }
  if (irc_text_ieq(channel, g_irc.chat_channel)) {
    irc_log_add("*** you joined %s ***", channel);
    // The server answers the lobby JOIN with the names already; asking again would spend a
    // line of the send budget that the room announcement needs right after it.
    if (lobby < 0) irc_sendf("NAMES %s", g_irc.chat_channel);
  } else if (lobby == 1 || lobby == 2) {
    irc_log_add("-- (lobby %s OK) --", channel);
  } else if (lobby < 0) {
    set_chat_channel(channel);
    irc_log_add("*** chat now in %s ***", g_irc.chat_channel);
    irc_sendf("NAMES %s", g_irc.chat_channel);
  }
  if (lobby >= 0) room_announce_joined(lobby);
}

void own_kick(const char* channel) {
  int lobby = irc_lobby_index(channel);
  if (lobby >= 0) {
    g_irc.lobby_joined[lobby] = 0;
    irc_log_add("-- kicked from lobby %s (others still ok) --", channel);
    return;
  }
  irc_log_add("-- you were kicked from %s --", channel);
  if (irc_text_ieq(channel, g_irc.chat_channel)) {
    users_clear();
    set_chat_channel(IRC_LOBBY_CHANNELS[0]);
  }
}

void rename_user(const char* old_nick, const char* new_nick) {
  int index = user_find(old_nick);
  int taken = user_find(new_nick);
  if (index < 0) {
    // With the table full the old name may be one of the unlisted, already counted.
    if (g_irc.user_count < IRC_MAX_USERS) user_add(new_nick);
  } else if (taken >= 0 && taken != index) {
    user_remove(old_nick);  // the new name is listed already; never hold it twice
  } else {
    text_copy(g_irc.users[index], IRC_NICK_SIZE, new_nick);
  }
}

void rename_room(const char* old_nick, const char* new_nick) {
  if (room_find(old_nick) < 0) return;
  int taken = room_find(new_nick);
  if (taken >= 0 && taken != room_find(old_nick)) room_remove(new_nick);
  int index = room_find(old_nick);
  text_copy(g_irc.rooms[index].nick, sizeof g_irc.rooms[index].nick, new_nick);
}
}  // namespace

const char* irc_strip_name_prefixes(const char* name) {
  while (*name && std::strchr(g_irc.name_prefixes, *name)) ++name;
  return name;
}

void irc_remember_channel(const char* channel) {
  if (irc_lobby_index(channel) >= 0) return;
  for (int i = 0; i < g_irc.extra_count; ++i) {
    if (irc_text_ieq(g_irc.extra_channels[i], channel)) return;
  }
  if (g_irc.extra_count >= IRC_MAX_EXTRA_CHANNELS) return;
  text_copy(g_irc.extra_channels[g_irc.extra_count++], IRC_CHANNEL_SIZE, channel);
}

void irc_forget_channel(const char* channel) {
  for (int i = 0; i < g_irc.extra_count; ++i) {
    if (!irc_text_ieq(g_irc.extra_channels[i], channel)) continue;
    for (int j = i + 1; j < g_irc.extra_count; ++j) {
      text_copy(g_irc.extra_channels[j - 1], IRC_CHANNEL_SIZE, g_irc.extra_channels[j]);
    }
    g_irc.extra_count--;
    return;
  }
}

void irc_on_join(const char* sender, const char* channel) {
  if (irc_is_own_nick(sender)) {
    own_join(channel);
    return;
  }
  if (!irc_text_ieq(channel, g_irc.chat_channel)) return;
  user_add(sender);
  irc_log_add("-- %s joined --", sender);
}

void irc_on_leave(const char* sender, const char* params, bool part) {
  // Servers add a reason after the channel ("PART #chan :"), so only the first word names it.
  char channel[IRC_CHANNEL_SIZE];
  irc_read_word(irc_strip_colon(params), channel, sizeof channel);
  if (irc_is_own_nick(sender)) {
    if (!part) return;
    int lobby = irc_lobby_index(channel);
    if (lobby >= 0) g_irc.lobby_joined[lobby] = 0;
    irc_forget_channel(channel);
    return;
  }
  // A PART from another channel leaves this one's list as it is.
  if (part && !irc_text_ieq(channel, g_irc.chat_channel)) return;
  user_remove(sender);
  room_remove(sender);
  irc_log_add("-- %s left --", sender);
}

void irc_on_kick(const char* params) {
  char channel[64];
  char victim[IRC_NICK_SIZE];
  const char* rest = irc_read_word(params, channel, sizeof channel);
  irc_read_word(rest, victim, sizeof victim);
  if (!channel[0] || !victim[0]) return;
  if (irc_is_own_nick(victim)) {
    own_kick(channel);
    return;
  }
  if (!irc_text_ieq(channel, g_irc.chat_channel)) return;
  user_remove(victim);
  irc_log_add("-- %s was kicked from %s --", victim, channel);
}

void irc_on_nick(const char* sender, const char* new_nick) {
  if (!sender[0] || !new_nick[0]) return;
  char old_nick[IRC_NICK_SIZE];
  text_copy(old_nick, sizeof old_nick, sender);
  if (irc_is_own_nick(old_nick)) {
    // The wanted nick follows a change the player asked for, or one the server made while
    // the session had its wanted nick; a fallback in use leaves it to be taken back.
    bool on_fallback = !irc_text_ieq(g_irc.nick, g_settings.irc_nick);
    bool asked = irc_text_ieq(new_nick, g_irc.requested_nick);
    text_copy(g_irc.nick, sizeof g_irc.nick, new_nick);
    if (asked || !on_fallback) text_copy(g_settings.irc_nick, sizeof g_settings.irc_nick, new_nick);
    if (asked) g_irc.requested_nick[0] = '\0';
    text_copy(g_settings.player_name, sizeof g_settings.player_name, g_irc.nick);
    sanitize_player_name();
  }
  rename_user(old_nick, new_nick);
  rename_room(old_nick, new_nick);
  irc_log_add("-- %s is now known as %s --", old_nick, new_nick);
}

void irc_on_names(const char* params) {
  char skipped[IRC_LINE_SIZE];
  char channel[64];
  const char* rest = irc_read_word(params, skipped, sizeof skipped);
  rest = irc_read_word(rest, skipped, sizeof skipped);
  irc_read_word(rest, channel, sizeof channel);
  const char* names = std::strchr(params, ':');
  if (!names || !irc_text_ieq(channel, g_irc.chat_channel)) return;
  if (!g_irc.names_open) {
    // A fresh reply names everyone again: the listed ones are found in the table, the
    // unlisted ones are counted anew.
    g_irc.names_open = 1;
    g_irc.users_unlisted = 0;
  }
  const char* p = names + 1;
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) return;
    // Read whole: the prefixes come off before the nick is cut to its slot, as every other
    // lookup cuts it.
    char name[IRC_LINE_SIZE];
    p = irc_read_word(p, name, sizeof name);
    const char* bare = irc_strip_name_prefixes(name);
    if (bare[0]) user_add(bare);
  }
}

void irc_on_privmsg(const char* sender, const char* params) {
  const char* space = std::strchr(params, ' ');
  if (!space) return;
  char target[IRC_LINE_SIZE];
  irc_read_word(params, target, sizeof target);
  const char* text = irc_strip_colon(irc_skip_spaces(space));
  if (target[0] != '#' && target[0] != '&') {
    irc_log_add("[PM <%s>] %s", sender, text);
    return;
  }
  if (std::strncmp(text, "!ROOM ", 6) == 0) {
    room_handle_text(sender, text + 6);
  } else if (std::strcmp(text, "!ROOMOFF") == 0) {
    room_remove(sender);
  } else if (irc_text_ieq(target, g_irc.chat_channel)) {
    irc_log_add("<%s> %s", sender, text);
    sound_chat_cue();
  }
}

void irc_on_names_end() { g_irc.names_open = 0; }
