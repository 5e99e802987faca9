/*
 * Turns pasted text into a host and port, through the invite link parser or the plain endpoint
 * parser, then writes them to the join settings, the lobby's last target and the status line.
 */
#include "ui/join_paste.h"

#include <cstring>

#include "app/endpoint_text.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "lobby/invite_link.h"
#include "lobby/player_table.h"
#include "net/address_text.h"
#include "platform/text_copy.h"
#include "ui/text_entry.h"

bool join_address_focused() {
  // Compares buffer addresses, not contents, so two fields with equal text stay distinct.
  return g_focus.field &&
         (g_focus.field == g_settings.join_ipv4 || g_focus.field == g_settings.join_ipv6);
}

int join_paste_endpoint(const char* pasted, bool port_anyway) {
  char host[96] = {0};
  char port[16];
  text_copy(port, sizeof port, g_settings.join_lobby_port);
  if (invite_link_claims(pasted)) {
    InviteTarget target;
    char error[160];
    // A refused link returns before any setting is written, even with port_anyway set.
    if (!invite_link_parse(pasted, &target, error, sizeof error)) {
      status_set("%s", error);
      return 0;
    }
    text_copy(host, sizeof host, target.address);
    text_copy(port, sizeof port, target.port);
  } else {
    parse_pasted_endpoint(pasted, host, port);
    strip_brackets(host);
  }
  if (!host[0]) {
    if (port_anyway) text_copy(g_settings.join_lobby_port, sizeof g_settings.join_lobby_port, port);
    return 0;
  }
  if (looks_like_ipv6(host)) {
    text_copy(g_settings.join_ipv6, sizeof g_settings.join_ipv6, host);
    g_settings.join_family = 6;
    status_set("PASTED IPv6 -> %s : %s", host, port);
  } else {
    text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, host);
    g_settings.join_family = 4;
    status_set("PASTED IPv4 -> %s : %s", host, port);
  }
  text_copy(g_lobby.last_target, sizeof g_lobby.last_target, host);
  text_copy(g_settings.join_lobby_port, sizeof g_settings.join_lobby_port, port);
  // The paste may have replaced the text under the caret. An old offset could lie past the end of
  // a shorter text, so the caret moves to the end.
  if (g_focus.field) g_focus.caret = static_cast<int>(std::strlen(g_focus.field));
  return 1;
}
