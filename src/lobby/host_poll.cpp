// The host's share of each frame: accept, read every client, drop lost links.
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/host_links.h"
#include "lobby/host_map_relay.h"
#include "lobby/host_strangers.h"
#include "lobby/lobby_ops.h"
#include "net/address_discovery.h"
#include "lobby/lobby_read.h"
#include "lobby/player_rate.h"
#include "lobby/player_files.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/reach_ops.h"
#include "lobby/router_ports.h"
#include "net/socket_ops.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

void client_poll();  // client_poll.cpp

namespace {
// Set while a slot's reader is delivering lines, so that a nested poll leaves that reader alone.
bool g_slot_in_read[MAX_PLAYERS];

// Lets the reader notice that a handler has freed the slot, as QUIT does, or that another socket
// now sits in it, so it does not go on with a link that is gone.
bool slot_link_gone(int32_t k, net_socket sock) {
  const PlayerSlot& s = g_players.slots[k];
  return !s.in_use || s.sock != sock;
}

void host_poll() {
  net_socket socks[2 + MAX_PLAYERS];
  int ready[2 + MAX_PLAYERS] = {0};
  socks[0] = g_lobby.listen_primary;
  socks[1] = g_lobby.listen_secondary;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    const PlayerSlot& s = g_players.slots[k];
    // Entries 0 and 1 are the listeners and slot k is entry k + 2; an empty slot keeps its place,
    // so the numbering holds.
    socks[2 + k] = s.in_use ? s.sock : NET_NO_SOCKET;
  }
  if (net_poll_readable(socks, 2 + MAX_PLAYERS, ready) > 0) {
    if (ready[0]) host_accept(g_lobby.listen_primary);
    if (ready[1]) host_accept(g_lobby.listen_secondary);
    for (int k = 0; k < MAX_PLAYERS; ++k) {
      PlayerSlot& s = g_players.slots[k];
      // Only the link that was polled: a slot freed and taken again this frame waits.
      if (!ready[2 + k] || !s.in_use || s.sock != socks[2 + k] || host_link_dead(k)) continue;
      // The start of a match polls the lobby from inside a READY handler; the reader that
      // delivered that READY is still splitting its buffer and must not be read again.
      if (g_slot_in_read[k]) continue;
      g_slot_in_read[k] = true;
      int r = lobby_read_link(s.sock, &s.reader, host_handle_line, k, slot_link_gone);
      g_slot_in_read[k] = false;
      if (r < 0) host_drop_slot(k);
    }
  }
  host_strangers_tick();
  // The order lets one frame finish its own work: the table is queued, the pump writes it, and
  // links the pump marks dead are then dropped. A drop asks for a new table, which goes out with
  // the next frame's flush.
  host_table_flush();
  host_pump_links();
  host_drop_dead_links();
}
}  // namespace

void lobby_poll() {
  // Checked before the role's own poll, so a newly found public address can already be in this
  // frame's traffic.
  if (public_address_lookup_poll()) {
    if (g_lobby.hosting) {
      host_public_address_arrived();
    } else {
      client_public_address_arrived();
    }
  }
  if (g_lobby.hosting) {
    host_poll();
  } else {
    client_poll();
  }
  reach_tick();
  fingerprint_tick();
  player_files_log_changes();
  router_ports_tick();
  map_reception_tick();
}

// Takes a limited number of connections per frame, so a burst of them cannot hold up the players
// already seated.
void host_accept(net_socket listener) {
  for (int i = 0; i < HOST_ACCEPTS_PER_FRAME; ++i) {
    char peer[65] = {0};
    net_socket sock = net_accept(listener, peer, sizeof peer);
    if (sock == NET_NO_SOCKET) return;
    net_set_nonblocking(sock, 1);
    host_stranger_arrived(sock, peer);
  }
}

void host_seat_connection(int k, net_socket sock, const char* address) {
  net_set_nodelay(sock);
  rate_slot_reset(k);
  // Must come before the first send: host_sendf refuses a slot that carries a dead mark. It also
  // needs the slot to be in use, so the caller has to take slot k beforehand.
  host_link_clear(k);
  PlayerSlot& s = g_players.slots[k];
  s.sock = sock;
  text_copy(s.address, sizeof s.address, address);
  s.game_port = g_lobby.game_port;
  s.accepted_at = clock_ms();
  text_copy(s.name, sizeof s.name, "JOINING");
  // A password that is switched on but empty counts as none, and HELLO is then accepted as the
  // first line.
  if (g_settings.room_password_on && g_settings.room_password[0]) {
    s.authed = 0;
    make_nonce(sock, s.nonce);
    host_sendf(k, "CHALLENGE %s", s.nonce);
  } else {
    s.authed = 1;
    s.nonce[0] = '\0';
  }
  status_set("INCOMING CONNECTION FROM %s", s.address);
}
