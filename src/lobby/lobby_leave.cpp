// Ending a lobby: the host's and the client's goodbye, and a client leaving its room.
#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "app/navigation.h"
#include "irc/irc_ops.h"
#include "irc/irc_session.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/host_links.h"
#include "lobby/host_strangers.h"
#include "lobby/link_out.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/reach_ops.h"
#include "lobby/router_ports.h"
#include "net/address_discovery.h"
#include "platform/sleep.h"

namespace {
// Takes a pointer so the stored handle is cleared too, and a second call finds nothing to close.
void close_socket(net_socket* sock) {
  if (*sock != NET_NO_SOCKET) net_close(*sock);
  *sock = NET_NO_SOCKET;
}

// Drops a half-received line, so it cannot run into the first line of the next connection.
void empty_host_reader() {
  g_lobby.host_reader.count = 0;
  g_lobby.host_reader.buffer[0] = '\0';
}
}  // namespace

void lobby_shutdown() {
  client_connect_cancel();
  public_address_lookup_cancel();
  // The goodbye goes after whatever is still queued, as far as the socket takes it now.
  if (g_lobby.host_link != NET_NO_SOCKET) {
    client_sendf("QUIT");
    link_flush_now(LINK_TO_HOST);
    // Gives the goodbye a moment to leave before the socket is closed further down.
    platform_sleep_ms(50);
  }
  link_forget(LINK_TO_HOST);
  if (g_lobby.hosting) {
    // The goodbyes are all written first, so a single pause serves every slot. They must come
    // before the release loop, because link_socket finds no socket for a slot that is not in use.
    bool any = false;
    for (int k = 0; k < MAX_PLAYERS; ++k) {
      if (g_players.slots[k].in_use && g_players.slots[k].sock != NET_NO_SOCKET) {
        host_sendf(k, "QUIT host_shutdown");
        link_flush_now(k);
        any = true;
      }
    }
    if (any) platform_sleep_ms(50);
  }
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    if (g_players.slots[k].in_use) host_release_slot(k);
  }
  host_links_reset();
  // Closes the connections still waiting for a seat, which the slot loop above cannot reach.
  host_strangers_reset();
  map_rx_reset();
  close_socket(&g_lobby.listen_primary);
  close_socket(&g_lobby.listen_secondary);
  g_lobby.listening_v4 = 0;
  g_lobby.listening_v6 = 0;
  close_socket(&g_lobby.host_link);
  g_lobby.my_index = -1;
  empty_host_reader();
  g_lobby.greet_at = 0;
  g_lobby.hello_sent = 0;
  reach_stop();
  fingerprint_reset();
  router_ports_stop();
}

namespace {
// The client's way out when no goodbye is due: unlike lobby_shutdown it sends no QUIT, and
// client_link_close drops whatever was still queued.
void drop_room(LobbyPlace place) {
  client_link_close();
  table_clear();
  empty_host_reader();
  g_lobby.my_index = -1;
  g_lobby.hosting = 0;
  g_lobby.hello_sent = 0;
  map_rx_reset();
  reach_stop();
  router_ports_stop();
  place_report(place);
}
}  // namespace

void leave_room(const char* reason) {
  drop_room(PLACE_LEFT);
  status_set("LEFT ROOM: %s", reason);
}

void leave_room_password_refused() { drop_room(PLACE_PASSWORD_REFUSED); }

void lobby_leave() {
  // The public room entry is taken down while hosting is still set, since the flag is cleared
  // below.
  if (g_lobby.hosting && g_app.return_to_irc) {
    if (irc_in_channel()) room_withdraw();
    room_remove(g_settings.irc_nick);
  }
  lobby_shutdown();
  // Cleared only now because lobby_shutdown reads it to decide whether the slots get a QUIT.
  g_lobby.hosting = 0;
  log_clear(&chat_log);
  // Whatever the lobby last reported (a failed launch, say) is no news on the next screen.
  status_set("LEFT THE LOBBY.");
  place_report(PLACE_LEFT);
}
