// The asker's side: queries to the IPv4 limited broadcast, each interface's directed
// broadcast and ff02::1 on each IPv6 interface; answers are checked and merged into
// g_lan_rooms.
#include <cstring>

#include "lan/lan_networks.h"
#include "lan/lan_receive.h"
#include "lan/lan_rooms.h"
#include "lan/lan_service.h"
#include "platform/clock.h"

namespace {
constexpr int MAX_INTERFACES = 64;
constexpr int READS_PER_FRAME = 64;

struct LanAsker {
  net_socket socks[2] = {NET_NO_SOCKET, NET_NO_SOCKET};
  // The list from the latest query round; incoming answers are checked against it too.
  LanInterface ifs[MAX_INTERFACES];
  int if_count = 0;
  uint32_t last_ask_ms = 0;
  bool asked = false;
};

LanAsker g_asker;

// raw must hold 16 bytes for IPv6 and 4 for IPv4. A family whose socket did not open is skipped.
void send_query(net_socket sock, int family, const unsigned char* raw, unsigned scope) {
  if (sock == NET_NO_SOCKET) return;
  NetAddress to{};
  to.family = family;
  std::memcpy(to.raw, raw, family == ADDR_FAMILY_V6 ? 16 : 4);
  to.port = static_cast<uint16_t>(lan_port());
  int error = 0;
  // An interface that cannot be reached now is asked again next time.
  lan_udp_send(sock, &to, scope, LAN_QUERY, LAN_QUERY_LEN, &error);
}

// Looks only at entries before upto, so the first entry of an interface sends and later ones do
// not: with index 3 at places 1 and 4, only place 1 sends a query.
bool scope_seen(int upto, unsigned index) {
  for (int i = 0; i < upto; ++i) {
    if (g_asker.ifs[i].family == ADDR_FAMILY_V6 && g_asker.ifs[i].index == index) return true;
  }
  return false;
}

void take_answers(net_socket sock) {
  char data[LAN_ANSWER_MAX + 1];
  lan_receive_each(sock, data, LAN_ANSWER_MAX, READS_PER_FRAME,
                   [](const char* d, size_t n, const NetAddress& from, unsigned) {
                     LanRoom room;
                     // The cheap parse comes first, then the sender's network. The claims check
                     // comes last and gets the room by pointer, so the room is stored only after
                     // it.
                     if (!lan_answer_read(d, n, &room)) return;
                     if (!lan_on_attached_network(g_asker.ifs, g_asker.if_count, from)) return;
                     if (lan_check_claims(g_asker.ifs, g_asker.if_count, from, &room)) lan_room_upsert(room);
                   });
}
}  // namespace

void lan_ask_send() {
  if (!lan_enabled()) return;
  const int families[2] = {ADDR_FAMILY_V4, ADDR_FAMILY_V6};
  for (int i = 0; i < 2; ++i) {
    int error = 0;
    // Port 0 lets the system pick a free port, which leaves the LAN port to the answering side. A
    // family that failed to open is tried again on each round.
    if (g_asker.socks[i] == NET_NO_SOCKET) g_asker.socks[i] = lan_udp_open(families[i], 0, &error);
  }
  g_asker.if_count = lan_interfaces(g_asker.ifs, MAX_INTERFACES);
  static const unsigned char kLimited[4] = {255, 255, 255, 255};
  static const unsigned char kAllNodes[16] = {0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  send_query(g_asker.socks[0], ADDR_FAMILY_V4, kLimited, 0);
  for (int i = 0; i < g_asker.if_count; ++i) {
    const LanInterface& ifc = g_asker.ifs[i];
    static const unsigned char kNone[4] = {0, 0, 0, 0};
    // An all-zero broadcast marks an interface without one, so it gets no directed query.
    if (ifc.family == ADDR_FAMILY_V4 && std::memcmp(ifc.broadcast, kNone, 4) != 0) {
      send_query(g_asker.socks[0], ADDR_FAMILY_V4, ifc.broadcast, 0);
    } else if (ifc.family == ADDR_FAMILY_V6 && ifc.index != 0 && !scope_seen(i, ifc.index)) {
      send_query(g_asker.socks[1], ADDR_FAMILY_V6, kAllNodes, ifc.index);
    }
  }
  g_asker.last_ask_ms = clock_ms();
  g_asker.asked = true;
}

void lan_ask_poll() {
  for (net_socket s : g_asker.socks) {
    if (s != NET_NO_SOCKET) take_answers(s);
  }
  lan_rooms_expire();
}

// Clearing asked makes the next poll that wants the list send at once instead of waiting out the
// interval.
void lan_ask_close() {
  for (net_socket& s : g_asker.socks) {
    if (s != NET_NO_SOCKET) net_close(s);
    s = NET_NO_SOCKET;
  }
  g_asker.asked = false;
}

// Answering runs first and does not depend on list_wanted, so a host is found while its own list
// is closed. Rooms already heard keep expiring after asking stops. Sending comes before reading,
// so the interface list is filled before the first answer is checked.
void lan_poll(bool list_wanted) {
  lan_answer_poll();
  if (!list_wanted || !lan_enabled()) {
    if (g_asker.asked) lan_ask_close();
    lan_rooms_expire();
    return;
  }
  if (!g_asker.asked || clock_ms() - g_asker.last_ask_ms >= LAN_ASK_EVERY_MS) lan_ask_send();
  lan_ask_poll();
}
