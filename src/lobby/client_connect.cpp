// Joining a host: choose and check the target, connect within 8 s, report failures.
#include <cstring>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "app/navigation.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "net/socket_ops.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
constexpr int CONNECT_WAIT_MS = 8000;

// Fills target96 from the join settings; false (status set) when both are empty.
bool choose_target(char* target96) {
  Settings& s = g_settings;
  if (!s.join_ipv4[0] && !s.join_ipv6[0]) {
    status_set("ENTER AN IPv4 OR IPv6 ADDRESS FIRST.");
    return false;
  }
  const char* text = nullptr;
  if (s.join_family == 6) {
    text = s.join_ipv6[0] ? s.join_ipv6 : s.join_ipv4;
    if (!s.join_ipv6[0]) s.join_family = 4;
  } else {
    text = s.join_ipv4[0] ? s.join_ipv4 : s.join_ipv6;
    if (!s.join_ipv4[0]) s.join_family = 6;
  }
  text_copy(target96, 96, text);
  // Blanks go first so that "[2001:db8::5] " still loses its brackets.
  char* out = target96;
  for (const char* p = target96; *p; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') *out++ = *p;
  }
  *out = '\0';
  strip_brackets(target96);
  return true;
}

bool check_ipv4_target(const char* text) {
  if (is_valid_ipv4(text)) return true;
  status_set("INVALID IPv4 ADDRESS.");
  chat_log_add("!! INVALID IPv4 ADDRESS: %s !!", text);
  return false;
}

bool check_ipv6_target(const char* text) {
  if (!is_usable_ipv6(text) && !is_mapped_ipv4_text(text)) {
    status_set("INVALID IPv6 ADDRESS.");
    chat_log_add("!! INVALID IPv6 ADDRESS: %s !!", text);
    return false;
  }
  chat_log_add("-- IPv6 TYPE: %s --", text[0] ? ipv6_kind_text(text) : "empty");
  if (is_link_local_ipv6(text)) {
    status_set("BAD IPv6: fe80:: is link-local. Use a global IPv6.");
    chat_log_add("!! fe80:: IPv6 only works on same LAN with interface scope.");
    chat_log_add("!! For online play, use a global IPv6 starting with 2xxx or 3xxx.");
    return false;
  }
  if (!is_global_ipv6(text) && !is_mapped_ipv4_text(text)) {
    chat_log_add("!! WARNING: this IPv6 is not global. It may not work online.");
  }
  return true;
}

// Tries every resolved address in order; the connected socket, or -1 with *error set.
net_socket connect_any(const NetAddressList& list, int* error) {
  for (int i = 0; i < list.count; ++i) {
    int err = 0;
    net_socket sock = net_tcp_socket(list.items[i].family, &err);
    if (sock == NET_NO_SOCKET) {
      *error = err;
      continue;
    }
    int started = net_connect_start(sock, &list.items[i], &err);
    if (started == 1 || (started == 0 && net_wait_connect(sock, CONNECT_WAIT_MS, &err) == 1)) {
      return sock;
    }
    *error = err;
    net_close(sock);
  }
  return NET_NO_SOCKET;
}

const char* connect_hint(int code, bool resolve_failed, int family) {
  if (code == 0) return resolve_failed ? " (no route or unreachable)" : "";
  switch (net_error_kind(code)) {
    case NET_ERR_BAD_ADDRESS:
      return " (invalid address format)";
    case NET_ERR_UNREACHABLE:
      return " (no route to host - check the address)";
    case NET_ERR_TIMED_OUT:
      return family == 6
                 ? " (IPv6 timeout: host not reachable, TCP port blocked, wrong IPv6, or firewall)"
                 : " (timeout: host not reachable, port blocked, or firewall)";
    case NET_ERR_REFUSED:
      return " (host is not accepting connections - is the host hosting?)";
    case NET_ERR_NAME_NOT_FOUND:
      return " (DNS lookup failed)";
    default:
      return "";
  }
}

void report_failure(const char* target, const char* port, int code, bool resolve_failed) {
  int family = g_settings.join_family;
  const char* hint = connect_hint(code, resolve_failed, family);
  status_set("CONNECT FAILED: %s:%s (err=%d)%s", target, port, code, hint);
  chat_log_add("!! CONNECT FAILED: %s:%s err=%d%s !!", target, port, code, hint);
  if (family != 6 || code == 0 || net_error_kind(code) != NET_ERR_TIMED_OUT) return;
  chat_log_add("!! IPv6 diagnosis:");
  chat_log_add("!! 1. On HOST, allow TCP %s in Windows Firewall.", port);
  chat_log_add("!! 2. HOST must copy a GLOBAL IPv6, not fe80::, not fd::.");
  chat_log_add("!! 3. HOST must be running Talvex Launcher in HOST mode.");
  chat_log_add("!! 4. Test from CLIENT: ping -6 %s", target);
  chat_log_add("!! 5. If ping works but launcher fails, TCP %s is blocked.", port);
}

void log_connected(const char* target, const char* port) {
  if (!own_ipv6[0]) {
    chat_log_add("!! No usable local IPv6 detected on this client.");
  } else {
    chat_log_add("*** YOUR IPv6: %s ***", own_ipv6);
    chat_log_add("*** YOUR IPv6 TYPE: %s ***", ipv6_kind_text(own_ipv6));
    if (!is_global_ipv6(own_ipv6)) {
      chat_log_add("!! WARNING: this IPv6 is not global.");
      chat_log_add("!! For online play, prefer IPv6 starting with 2xxx or 3xxx.");
    }
  }
  chat_log_add("*** CONNECTING TO %s (IPv%d):%s ... ***", target, g_settings.join_family == 6 ? 6 : 4,
               port);
}
}  // namespace

void client_connect() {
  char target[96];
  if (!choose_target(target)) return;
  log_clear(&chat_log);
  if (g_settings.join_family == 6 ? !check_ipv6_target(target) : !check_ipv4_target(target)) {
    return;
  }
  text_copy(g_lobby.last_target, sizeof g_lobby.last_target, target);
  char port[16];
  text_copy(port, sizeof port, g_settings.join_lobby_port);
  long game_port = read_number(g_settings.game_port);
  g_lobby.game_port = game_port >= 1 && game_port <= 65535 ? static_cast<int32_t>(game_port) : 23513;
  detect_local_ipv4(own_ipv4);
  detect_local_ipv6(own_ipv6);
  sanitize_player_name();
  lobby_shutdown();
  g_lobby.hosting = 0;

  NetAddressList list;
  list.count = 0;
  int code = net_resolve(target, port, looks_like_ipv6(target) ? 6 : 0, &list);
  bool resolve_failed = code != 0 || list.count == 0;
  net_socket sock = resolve_failed ? NET_NO_SOCKET : connect_any(list, &code);
  if (sock == NET_NO_SOCKET) {
    g_lobby.host_link = NET_NO_SOCKET;
    if (!resolve_failed && code == 0) code = net_code_host_unreachable();
    report_failure(target, port, code, resolve_failed);
    return;
  }
  net_set_nonblocking(sock, 1);
  net_set_nodelay(sock);
  g_lobby.host_link = sock;
  lookup_public_address();
  log_connected(target, port);
  status_set("CONNECTED. WAITING FOR SERVER GREETING...");
  place_report(PLACE_LOBBY);
  g_lobby.greet_at = clock_ms();
  g_lobby.hello_sent = 0;
}
