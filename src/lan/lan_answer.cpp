// The host's side: one socket per family on the LAN port, answering queries from askers
// on a directly attached network only, at most LAN_ANSWERS_PER_SECOND in all.
#include <cstring>

#include "app/message_log.h"
#include "app/settings.h"
#include "irc/irc_ops.h"
#include "lan/lan_networks.h"
#include "lan/lan_receive.h"
#include "lan/lan_service.h"
#include "lobby/lobby_protocol.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
constexpr int LAN_ANSWERS_PER_SECOND = 20;
constexpr int READS_PER_FRAME = 64;  // per socket
constexpr int MAX_INTERFACES = 64;

struct LanResponder {
  net_socket socks[2] = {NET_NO_SOCKET, NET_NO_SOCKET};
  // Set once opening was tried, even if neither socket opened; this keeps the poll from trying and
  // logging again every frame.
  bool open = false;
  uint32_t window_start_ms = 0;
  int answered_in_window = 0;
  bool send_failure_logged = false;
  LanInterface ifs[MAX_INTERFACES];
  int if_count = 0;
  uint32_t ifs_read_ms = 0;
  bool ifs_read = false;
};

LanResponder g_responder;

// Grants one answer and counts it at once, so a failed send uses up its place too. A window starts
// with its first answer: after 20 answers from 5000 ms on, one at 5200 is refused and one at 6000
// opens a new window. The unsigned difference stays right when the clock wraps.
bool rate_allows() {
  uint32_t now = clock_ms();
  if (g_responder.answered_in_window == 0 || now - g_responder.window_start_ms >= 1000) {
    g_responder.window_start_ms = now;
    g_responder.answered_in_window = 0;
  }
  if (g_responder.answered_in_window >= LAN_ANSWERS_PER_SECOND) return false;
  g_responder.answered_in_window++;
  return true;
}

void fill_own_room(const LanInterface* ifs, int count, const NetAddress& asker, unsigned scope,
                   LanRoom* room) {
  // The addresses offered depend on the asker and the interfaces, so the room is built anew for
  // each answer.
  lan_own_claims(ifs, count, asker, scope, room->ipv4, room->ipv6);
  room->port = g_lobby.lobby_port;
  room->locked = (g_settings.room_password_on && g_settings.room_password[0]) ? 1 : 0;
  text_copy(room->label, sizeof room->label, room_own_label());
  text_copy(room->mode, sizeof room->mode, g_lobby.game_mode[0] ? g_lobby.game_mode : "-");
  room->players = count_players();
  room->max_players = MAX_PLAYERS;
  text_copy(room->exe, sizeof room->exe, exe_file_name(g_settings.exe_path));
  text_copy(room->map, sizeof room->map, g_lobby.selected_map);
  text_copy(room->name, sizeof room->name, g_settings.player_name);
}

// The interfaces, read again at most once a second: a flood must not cost a system call
// per datagram.
const LanInterface* interfaces(int* count) {
  uint32_t now = clock_ms();
  if (!g_responder.ifs_read || now - g_responder.ifs_read_ms >= 1000) {
    g_responder.if_count = lan_interfaces(g_responder.ifs, MAX_INTERFACES);
    g_responder.ifs_read_ms = now;
    g_responder.ifs_read = true;
  }
  *count = g_responder.if_count;
  return g_responder.ifs;
}

// The network check comes before the rate check, so queries from elsewhere do not use up the
// places of askers on the local network. A failed send is logged once until the sockets are opened
// again.
void answer(net_socket sock, const NetAddress& asker, unsigned scope) {
  int count = 0;
  const LanInterface* ifs = interfaces(&count);
  if (!lan_on_attached_network(ifs, count, asker) || !rate_allows()) return;
  LanRoom room;
  fill_own_room(ifs, count, asker, scope, &room);
  char datagram[LAN_ANSWER_MAX];
  size_t len = lan_answer_write(room, datagram, sizeof datagram);
  int error = 0;
  if (lan_udp_send(sock, &asker, scope, datagram, len, &error) < 0 && !g_responder.send_failure_logged) {
    g_responder.send_failure_logged = true;
    char why[128];
    net_error_text(error, why, sizeof why);
    chat_log_add("!! could not answer a LAN room query (%s); still listening !!", why);
  }
}

void serve(net_socket sock) {
  char data[LAN_QUERY_LEN + 1];
  lan_receive_each(sock, data, sizeof data, READS_PER_FRAME,
                   [sock](const char* d, size_t n, const NetAddress& from, unsigned scope) {
                     if (lan_is_query(d, n)) answer(sock, from, scope);
                   });
}

// Each family is opened on its own and one is enough to answer; the log speaks up only when both
// fail. Clearing ifs_read makes the first query read the interfaces afresh instead of using a list
// from an earlier hosting.
void open_sockets() {
  g_responder.open = true;
  g_responder.send_failure_logged = false;
  g_responder.ifs_read = false;
  const int families[2] = {ADDR_FAMILY_V4, ADDR_FAMILY_V6};
  int opened = 0;
  int error = 0;
  for (int i = 0; i < 2; ++i) {
    g_responder.socks[i] = lan_udp_open(families[i], lan_port(), &error);
    if (g_responder.socks[i] != NET_NO_SOCKET) ++opened;
  }
  if (opened == 0) {
    char why[128];
    net_error_text(error, why, sizeof why);
    chat_log_add("!! LAN port %d unavailable (%s): the room is not listed on the local network !!",
                 lan_port(), why);
  }
}
}  // namespace

// Resetting each slot means a second call finds nothing to close. Clearing open lets the next poll
// that finds hosting and LAN on try both families again.
void lan_answer_close() {
  for (net_socket& s : g_responder.socks) {
    if (s != NET_NO_SOCKET) net_close(s);
    s = NET_NO_SOCKET;
  }
  g_responder.open = false;
}

// Follows the hosting state and the LAN setting by itself: the sockets open on the first poll that
// finds both on and close on the first that finds either off.
void lan_answer_poll() {
  if (!g_lobby.hosting || !lan_enabled()) {
    if (g_responder.open) lan_answer_close();
    return;
  }
  if (!g_responder.open) open_sockets();
  for (net_socket s : g_responder.socks) {
    if (s != NET_NO_SOCKET) serve(s);
  }
}
