// Between the lobby and the router worker: when to ask, when to give back, and what the
// answers change (the log, and the public address when nothing else found one).
#include "lobby/router_ports.h"

#include <cstring>

#include "app/message_log.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "net/port_mapping.h"
#include "platform/text_copy.h"

namespace {
struct Asked {
  bool active = false;
  int udp = 0;
  int tcp = 0;
};
Asked g_asked;

bool in_lobby() {
  if (g_lobby.my_index < 0 || g_lobby.my_index >= MAX_PLAYERS) return false;
  return g_lobby.hosting || g_lobby.host_link != NET_NO_SOCKET;
}

// The router's address becomes the public one only where the public-address service
// gave none.
void take_external_address() {
  char ext[40];
  if (!port_mapping_take_external(ext, sizeof ext)) return;
  if (is_valid_ipv4(own_ipv4) && !is_private_ipv4(own_ipv4)) return;
  if (is_private_ipv4(ext)) return;
  text_copy(own_ipv4, sizeof own_ipv4, ext);
  chat_log_add("*** YOUR IPv4 (from the router): %s ***", ext);
  if (!g_lobby.hosting) return;
  int k = g_lobby.my_index;
  if (k >= 0 && k < MAX_PLAYERS && g_players.slots[k].is_local) {
    text_copy(g_players.slots[k].ipv4, sizeof g_players.slots[k].ipv4, ext);
    broadcast_table();
  }
}
}  // namespace

void router_ports_tick() {
  if (!port_mapping_enabled()) return;
  if (!in_lobby()) {
    router_ports_stop();
  } else {
    int tcp = g_lobby.hosting ? g_lobby.lobby_port : 0;
    if (!g_asked.active || g_asked.udp != g_lobby.game_port || g_asked.tcp != tcp) {
      g_asked = {true, g_lobby.game_port, tcp};
      port_mapping_start(g_asked.udp, g_asked.tcp);
    }
  }
  char line[200];
  while (port_mapping_take_line(line, sizeof line)) chat_log_add("%s", line);
  take_external_address();
}

void router_ports_stop() {
  if (!g_asked.active) return;
  g_asked = Asked();
  port_mapping_stop();
}
