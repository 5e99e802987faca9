/*
 * Copies a chosen room's addresses and port into the settings the join form edits, settles which
 * family is selected, and only then switches to that form.
 */
#include "ui/screens/join_form.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/settings.h"
#include "lobby/player_table.h"

namespace {
bool present(const char* text) { return text && text[0]; }
}  // namespace

void join_form_fill(const char* ipv4, const char* ipv6, int port, int family) {
  // An absent address leaves the earlier text in its field.
  if (present(ipv4)) snprintf(g_settings.join_ipv4, sizeof g_settings.join_ipv4, "%s", ipv4);
  if (present(ipv6)) snprintf(g_settings.join_ipv6, sizeof g_settings.join_ipv6, "%s", ipv6);
  if (family == 4 && present(ipv4)) {
    g_settings.join_family = 4;
  } else if (family == 6 && present(ipv6)) {
    // A requested family without its address falls through: 6 with only an IPv4 address selects 4.
    // With neither address the previous selection stays.
    g_settings.join_family = 6;
  } else if (present(ipv4)) {
    g_settings.join_family = 4;
  } else if (present(ipv6)) {
    g_settings.join_family = 6;
  }
  if (port > 0) {
    snprintf(g_settings.join_lobby_port, sizeof g_settings.join_lobby_port, "%d", port);
  }
  g_lobby.hosting = 0;
  g_app.return_to_irc = 1;
  g_app.screen = JOIN_CFG;
}
