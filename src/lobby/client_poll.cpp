// The client's share of each frame: read the host's lines, greet on time.
#include <cstring>

#include "app/message_log.h"
#include "app/settings.h"
#include "platform/text_copy.h"
#include "lobby/link_out.h"
#include "lobby/lobby_ops.h"
#include "lobby/lobby_read.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/roster_change.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "net/socket_ops.h"
#include "platform/clock.h"

net_socket g_client_read_link = NET_NO_SOCKET;

namespace {
constexpr uint32_t GREETING_DELAY_MS = 150;
// HELLO carries the public address, so it waits for the fetch, but well within the
// host's greeting time (15 s): a silent name server must not cost the seat.
constexpr uint32_t ADDRESS_WAIT_MS = 3000;

// The IPv4 address the last HELLO carried ("-" for none). A late answer of the fetch that
// differs (none, or the interface's address, went first) is sent in a second HELLO, which
// a host takes as that address only (an older host as a greeting with the same name).
char g_hello_address[22] = "-";

bool host_link_gone(int32_t, net_socket sock) { return g_lobby.host_link != sock; }
}  // namespace

void client_poll() {
  client_connect_poll();
  client_roster_frame_end();
  net_socket sock = g_lobby.host_link;
  if (sock == NET_NO_SOCKET) return;
  int ready = 0;
  if (net_poll_readable(&sock, 1, &ready) > 0 && ready) {
    g_client_read_link = sock;
    int r = lobby_read_link(sock, &g_lobby.host_reader, client_handle_line, 0, host_link_gone);
    g_client_read_link = NET_NO_SOCKET;
    if (r < 0) {
      chat_log_add("*** DISCONNECTED FROM HOST ***");
      leave_room("host disconnected");
    }
  }
  uint32_t now = clock_ms();
  if (g_lobby.host_link != NET_NO_SOCKET && !g_lobby.hello_sent && g_lobby.greet_at != 0 &&
      now - g_lobby.greet_at > GREETING_DELAY_MS &&
      (!public_address_lookup_pending() || now - g_lobby.greet_at >= ADDRESS_WAIT_MS)) {
    send_hello();
    g_lobby.greet_at = 0;
  }
  if (g_lobby.host_link != NET_NO_SOCKET && !link_pump(LINK_TO_HOST)) {
    chat_log_add("*** DISCONNECTED FROM HOST ***");
    leave_room("host disconnected");
  }
}

void client_public_address_arrived() {
  if (g_lobby.host_link == NET_NO_SOCKET || !g_lobby.hello_sent) return;
  if (is_valid_ipv4(own_ipv4) && std::strcmp(own_ipv4, g_hello_address) != 0) send_hello();
}

void send_hello() {
  sanitize_player_name();
  text_copy(g_hello_address, sizeof g_hello_address, is_valid_ipv4(own_ipv4) ? own_ipv4 : "-");
  client_sendf("HELLO %s %s %d %s %s", "DUKE3DLOBBY/2", g_settings.player_name,
            g_lobby.game_port, g_hello_address, exe_file_name(g_settings.exe_path));
  g_lobby.hello_sent = 1;
}
