#include <cstring>

#include "app/redraw.h"
#include "irc/irc_session.h"
#include "platform/text_copy.h"

int user_find(const char* name) {
  // A name longer than a slot is kept cut: every lookup compares the cut text, so that the
  // server's full name finds, renames and removes the row it made.
  char cut[IRC_NICK_SIZE];
  text_copy(cut, sizeof cut, name);
  for (int i = 0; i < g_irc.user_count; ++i) {
    if (irc_text_ieq(g_irc.users[i], cut)) return i;
  }
  return -1;
}

void user_add(const char* name) {
  if (!name[0]) return;
  char cut[IRC_NICK_SIZE];
  text_copy(cut, sizeof cut, name);
  if (user_find(cut) >= 0) return;
  if (g_irc.user_count >= IRC_MAX_USERS) {
    // The panel shows what the table holds; the count still tells how many are there.
    g_irc.users_unlisted++;
    redraw_request();
    return;
  }
  text_copy(g_irc.users[g_irc.user_count++], IRC_NICK_SIZE, cut);
  redraw_request();
}

void user_remove(const char* name) {
  int index = user_find(name);
  if (index < 0) {
    // Someone the table had no room for.
    if (g_irc.users_unlisted > 0) {
      g_irc.users_unlisted--;
      redraw_request();
    }
    return;
  }
  int after = g_irc.user_count - index - 1;
  std::memmove(g_irc.users[index], g_irc.users[index + 1],
               static_cast<size_t>(after) * IRC_NICK_SIZE);
  g_irc.user_count--;
  redraw_request();
}

void users_clear() {
  g_irc.user_count = 0;
  g_irc.users_unlisted = 0;
  g_irc.names_open = 0;
  redraw_request();
}

int irc_member_count() { return g_irc.user_count + g_irc.users_unlisted; }
