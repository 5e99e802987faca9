/*
 * Turns a line typed into either chat input into IRC traffic, a lobby chat line or a local notice.
 * The IRC input is parsed only while the session is in a channel: run_in_channel matches slash
 * commands in order and sends everything else to the viewed channel. The handlers share g_irc,
 * above all chat_channel, which names the viewed channel and the one the user list belongs to;
 * changing it therefore goes together with clearing that list. Nothing here waits for the server:
 * replies come back later through the channel events, which refill the list and confirm joins and
 * nick changes.
 */
#include "irc/chat_commands.h"

#include <cstring>

#include "app/message_log.h"
#include "app/settings.h"
#include "irc/irc_session.h"
#include "irc/irc_text_split.h"
#include "irc/irc_words.h"
#include "lobby/lobby_ops.h"
#include "platform/text_copy.h"

namespace {
const char* const HELP_LINES[] = {
    "-- chat commands ----------------------------------",
    "   /join #channel    join a channel + view its chat",
    "   /switch #channel  view that channel without rejoining",
    "   /leave            part current channel (back to lobby)",
    "   /list             show public channel list",
    "   /names            list users in the current channel",
    "   /me <action>      send /me action",
    "   /msg <nick> <msg> private message someone",
    "   /nick <newnick>   change your nickname",
    "   /raw <line>       send raw IRC command (advanced)",
    "---------------------------------------------------",
};

// The argument of a command typed with its prefix, or null when the input does not start
// with it. Leading spaces are skipped.
const char* argument_after(const char* input, const char* prefix) {
  // Prefixes are passed with their trailing space, so a bare "/join" does not match and ends as an
  // unknown command, while "/join " followed by nothing yields an empty argument and the usage
  // line.
  if (!irc_prefix_ieq(input, prefix)) return nullptr;
  return irc_skip_spaces(input + std::strlen(prefix));
}

// A message longer than one PRIVMSG can carry goes out as several, each cut at a
// character boundary; the log shows it once, whole.
void send_message(const char* target, const char* text) {
  // The room depends on the target, since its name shares the line with the text. The loop moves
  // on by what irc_utf8_fit accepted, so it needs at least one byte accepted for text that is not
  // empty.
  size_t room = irc_privmsg_room(target);
  for (const char* p = text; *p;) {
    size_t n = irc_utf8_fit(p, room);
    irc_sendf("PRIVMSG %s :%.*s", target, static_cast<int>(n), p);
    p += n;
  }
  irc_log_add("<%s> %s", g_irc.nick, text);
}

// Takes a channel argument and makes it the chat channel.
bool take_channel(const char* arg, const char* usage, char* channel64) {
  // Refusing here matters because sanitize_channel would turn an empty argument into the default
  // channel.
  if (!arg[0]) {
    irc_log_add("%s", usage);
    return false;
  }
  text_copy(channel64, IRC_CHANNEL_SIZE, arg);
  sanitize_channel(channel64);
  users_clear();
  // The view changes before the server has answered, so when the JOIN is confirmed own_join finds
  // the channel already viewed and reports it as joined.
  text_copy(g_irc.chat_channel, sizeof g_irc.chat_channel, channel64);
  return true;
}

void command_join(const char* arg) {
  char channel[IRC_CHANNEL_SIZE];
  if (!take_channel(arg, "usage: /join #channel", channel)) return;
  // No NAMES request is needed here: own_join sends one for a channel outside the lobbies once the
  // JOIN is confirmed.
  irc_sendf("JOIN %s", channel);
  irc_log_add("-- joining %s ... --", channel);
}

void command_switch(const char* arg) {
  char channel[IRC_CHANNEL_SIZE];
  if (!take_channel(arg, "usage: /switch #channel", channel)) return;
  // No JOIN confirmation will follow to refill the cleared user list, so the names are asked for
  // directly.
  irc_sendf("NAMES %s", channel);
  irc_log_add("-- chat now showing %s --", channel);
}

void command_leave() {
  if (irc_lobby_index(g_irc.chat_channel) >= 0) {
    irc_log_add("-- can't leave a lobby (room discovery). switch instead --");
    return;
  }
  irc_sendf("PART %s", g_irc.chat_channel);
  // Takes the channel off the list of those rejoined after a lost connection.
  irc_forget_channel(g_irc.chat_channel);
  // Must come before the copy below, while chat_channel still names the channel being left.
  irc_log_add("-- left %s, returning to %s --", g_irc.chat_channel, irc_first_joined_lobby());
  users_clear();
  text_copy(g_irc.chat_channel, sizeof g_irc.chat_channel, irc_first_joined_lobby());
  irc_sendf("NAMES %s", g_irc.chat_channel);
}

void command_me(const char* action) {
  if (!action[0]) return;
  // The \001 bytes and the word ACTION are the CTCP form by which IRC clients recognise a /me
  // line.
  irc_sendf("PRIVMSG %s :\001ACTION %s\001", g_irc.chat_channel, action);
  irc_log_add("* %s %s", g_irc.nick, action);
}

void command_msg(const char* arg) {
  // Without a space there is a nick but no text, as in "/msg bob", and nothing is sent.
  const char* space = std::strchr(arg, ' ');
  if (!space || space == arg) {
    irc_log_add("usage: /msg <nick> <text>");
    return;
  }
  char nick[IRC_NICK_SIZE];
  irc_read_word(arg, nick, sizeof nick);
  const char* text = irc_skip_spaces(space);
  irc_sendf("PRIVMSG %s :%s", nick, text);
  irc_log_add("[PM -> %s] %s", nick, text);
}

void command_nick(const char* arg) {
  if (!arg[0]) {
    irc_log_add("usage: /nick <newnick>");
    return;
  }
  char nick[IRC_NICK_SIZE];
  text_copy(nick, sizeof nick, arg);
  sanitize_irc_nick(nick);
  // g_irc.nick stays as it is until the server confirms the change. irc_on_nick then compares the
  // new name with this one to know that the player asked for it, and stores it in the settings.
  text_copy(g_irc.requested_nick, sizeof g_irc.requested_nick, nick);
  irc_sendf("NICK %s", nick);
}

// The order of the tests matters: the bare '/' test has to follow every known command, and it
// keeps a mistyped command from being sent to the channel as chat.
void run_in_channel(const char* input) {
  const char* arg = nullptr;
  if (irc_text_ieq(input, "/help") || irc_text_ieq(input, "/?")) {
    for (const char* line : HELP_LINES) irc_log_add("%s", line);
  } else if ((arg = argument_after(input, "/join "))) {
    command_join(arg);
  } else if ((arg = argument_after(input, "/switch "))) {
    command_switch(arg);
  } else if (irc_text_ieq(input, "/leave") || irc_text_ieq(input, "/part")) {
    command_leave();
  } else if (irc_text_ieq(input, "/list")) {
    irc_log_add("-- requesting channel list (may be slow on big servers) --");
    irc_sendf("LIST");
  } else if (irc_text_ieq(input, "/names")) {
    users_clear();
    irc_sendf("NAMES %s", g_irc.chat_channel);
  } else if (irc_prefix_ieq(input, "/me ")) {
    // Skips the four characters of "/me "; further spaces stay part of the action, unlike the
    // arguments taken through argument_after.
    command_me(input + 4);
  } else if ((arg = argument_after(input, "/msg "))) {
    command_msg(arg);
  } else if ((arg = argument_after(input, "/nick "))) {
    command_nick(arg);
  } else if (irc_prefix_ieq(input, "/raw ")) {
    irc_sendf("%s", input + 5);
    irc_log_add(">> %s", input + 5);
  } else if (input[0] == '/') {
    irc_log_add("-- unknown command: %s (try /help) --", input);
  } else {
    send_message(g_irc.chat_channel, input);
  }
}
}  // namespace

void irc_chat_submit(char* input) {
  if (!input[0]) return;
  if (g_irc.state == IRC_CONNECTING) {
    irc_log_add("-- still connecting (TCP), please wait --");
  } else if (g_irc.state != IRC_IN_CHANNEL) {
    irc_log_add("-- not in channel yet --");
  } else {
    run_in_channel(input);
  }
  // The input is emptied even when the line was turned down with a notice, so the text has to be
  // typed again.
  input[0] = '\0';
}

void lobby_chat_submit(char* input, int to_irc_channel) {
  if (!input[0]) return;
  // Tested before the destination is chosen, so it works whichever chat the panel shows.
  if (irc_text_ieq(input, "/alert")) {
    send_alert();
  } else if (to_irc_channel && g_irc.state == IRC_IN_CHANNEL) {
    send_message(irc_first_joined_lobby(), input);
  } else {
    send_chat(input);
  }
  input[0] = '\0';
}
