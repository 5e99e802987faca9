// Joining a host: choose and check the target, then look it up and connect (8 s per
// address) step by step from the frame loop, reporting failures.
#include <cstring>

#include "app/app_state.h"
#include "app/ascii_text.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "app/navigation.h"
#include "lobby/lobby_ops.h"
#include "lobby/roster_change.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "net/name_lookup.h"
#include "net/socket_ops.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
constexpr int CONNECT_WAIT_MS = 8000;

// Fills target96 from the join settings; false (status set) when both are empty.
bool choose_target(char* target96) {
  // When the field of the preferred family is empty the other one is used and join_family is
  // changed to match, because the checks, the failure report and lobby_join_target all go by that
  // setting.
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
  // Compacts the text in place: the write position never passes the read position, so no second
  // buffer is needed.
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

}  // namespace

// Gives the setting as typed, blanks and brackets included; the cleaned copy is in
// g_lobby.last_target.
const char* lobby_join_target() {
  return g_settings.join_family == 6 ? g_settings.join_ipv6 : g_settings.join_ipv4;
}

// Decides whether private addresses deserve a warning: on a local network they are normal, across
// the internet they cannot be reached. An empty target counts as not public.
bool lobby_reached_over_public() {
  const char* target = lobby_join_target();
  if (is_valid_ipv4(target) || looks_like_ipv6(target)) return is_public_address(target);
  // A name is looked up in the world's directory: taken as the internet's.
  return target[0] && !ascii_equals_nocase(target, "localhost");
}

namespace {
// Refuses what cannot work and only warns about what might. A mapped IPv4 is accepted although it
// is no native IPv6 address.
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
  // Other non-global addresses, such as private ones, can still work inside one network, so the
  // join goes on.
  if (!is_global_ipv6(text) && !is_mapped_ipv4_text(text)) {
    chat_log_add("!! WARNING: this IPv6 is not global. It may not work online.");
  }
  return true;
}

// Each hint starts with a blank because report_failure appends it directly to the error label; an
// empty string means nothing to add.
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
  char label[200];
  net_error_label(code, label, sizeof label);
  status_set("CONNECT FAILED: %s:%s (%s)%s", target, port, label, hint);
  chat_log_add("!! CONNECT FAILED: %s:%s %s%s !!", target, port, label, hint);
  // The checklist fits only an IPv6 attempt that got no answer; a refusal or failed lookup already
  // says what went wrong.
  if (family != 6 || code == 0 || net_error_kind(code) != NET_ERR_TIMED_OUT) return;
  chat_log_add("!! IPv6 diagnosis:");
  chat_log_add("!! 1. On HOST, allow TCP %s in its firewall.", port);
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
    // A non-global IPv6 is no concern when the lobby itself was reached by a local address.
    if (!is_global_ipv6(own_ipv6) && lobby_reached_over_public()) {
      chat_log_add("!! WARNING: this IPv6 is not global.");
      chat_log_add("!! For online play, prefer IPv6 starting with 2xxx or 3xxx.");
    }
  }
  chat_log_add("*** CONNECTING TO %s (IPv%d):%s ... ***", target, g_settings.join_family == 6 ? 6 : 4,
               port);
}

// A join under way: the lookup runs on a worker, then each address gets a non-blocking
// connect polled every frame, so the window keeps drawing while the network answers.
struct PendingJoin {
  bool active = false;
  NameLookup lookup;
  NetAddressList addresses{};
  // Stays on the address being tried; client_connect_poll moves it on once that attempt has
  // failed.
  int index = 0;
  // Owned here only while the connect is pending; finish_connected passes it to g_lobby.host_link.
  net_socket sock = NET_NO_SOCKET;
  // Restarted for each address, so every attempt gets the full wait.
  uint32_t started_ms = 0;
  int code = 0;  // the last attempt's error
  char target[96] = {0};
  char port[16] = {0};
};
PendingJoin g_join;

// Forgetting the socket after closing it makes a second call harmless.
void drop_attempt() {
  if (g_join.sock == NET_NO_SOCKET) return;
  net_close(g_join.sock);
  g_join.sock = NET_NO_SOCKET;
}

void finish_failed(int code, bool resolve_failed) {
  g_join.active = false;
  g_lobby.host_link = NET_NO_SOCKET;
  // Attempts that ended without an error code are reported as host unreachable. A failed lookup
  // keeps its 0, which connect_hint words separately.
  if (!resolve_failed && code == 0) code = net_code_host_unreachable();
  report_failure(g_join.target, g_join.port, code, resolve_failed);
}

void finish_connected() {
  net_socket sock = g_join.sock;
  // Cleared before the socket becomes the host link; otherwise a later client_connect_cancel would
  // close the live connection through drop_attempt.
  g_join.sock = NET_NO_SOCKET;
  g_join.active = false;
  net_set_nonblocking(sock, 1);
  net_set_nodelay(sock);
  g_lobby.host_link = sock;
  public_address_lookup_start();
  log_connected(g_join.target, g_join.port);
  status_set("CONNECTED. WAITING FOR SERVER GREETING...");
  place_report(PLACE_LOBBY);
  g_lobby.greet_at = clock_ms();
  // handle_authok sends the hello only while this is 0, so a flag left from an earlier session
  // would silence it.
  g_lobby.hello_sent = 0;
}

// Starts a connect to the next address in the lookup's order; the last one's error stands
// when none is left.
void try_next_address() {
  // Sockets that cannot be created or fail at once are passed over in the same call. The loop
  // returns without advancing the index when an attempt is pending.
  for (; g_join.index < g_join.addresses.count; ++g_join.index) {
    const NetAddress* address = &g_join.addresses.items[g_join.index];
    int err = 0;
    net_socket sock = net_tcp_socket(address->family, &err);
    if (sock == NET_NO_SOCKET) {
      g_join.code = err;
      continue;
    }
    int started = net_connect_start(sock, address, &err);
    // A negative result is an immediate failure and 1 an immediate connection; otherwise
    // client_connect_poll watches the socket.
    if (started >= 0) {
      g_join.sock = sock;
      g_join.started_ms = clock_ms();
      if (started == 1) finish_connected();
      return;
    }
    g_join.code = err;
    net_close(sock);
  }
  finish_failed(g_join.code, false);
}
}  // namespace

// Returns as soon as the lookup is started; client_connect_poll does the rest. The target is
// checked before lobby_shutdown, so a mistyped address does not end the current lobby.
void client_connect() {
  client_connect_cancel();
  char target[96];
  if (!choose_target(target)) return;
  // Cleared before the address checks so that their messages remain visible.
  log_clear(&chat_log);
  if (g_settings.join_family == 6 ? !check_ipv6_target(target) : !check_ipv4_target(target)) {
    return;
  }
  // Kept beyond the join: the peer list falls back on it when the host's address cannot be read
  // from the socket.
  text_copy(g_lobby.last_target, sizeof g_lobby.last_target, target);
  char port[16];
  text_copy(port, sizeof port, g_settings.join_lobby_port);
  long game_port = read_number(g_settings.game_port);
  // A port outside 1 to 65535, such as 0 or 70000, is replaced by 23513.
  g_lobby.game_port = game_port >= 1 && game_port <= 65535 ? static_cast<int32_t>(game_port) : 23513;
  detect_local_ipv4(own_ipv4);
  detect_local_ipv6(own_ipv6);
  sanitize_player_name();
  lobby_shutdown();
  g_lobby.hosting = 0;
  g_lobby.auth_refused = 0;
  client_roster_reset();
  client_lines_reset();

  text_copy(g_join.target, sizeof g_join.target, target);
  text_copy(g_join.port, sizeof g_join.port, port);
  g_join.code = 0;
  g_join.index = 0;
  g_join.active = true;
  name_lookup_start(&g_join.lookup, target, port, looks_like_ipv6(target) ? 6 : 0);
  status_set("CONNECTING TO %s:%s ...", target, port);
}

bool client_connect_pending() { return g_join.active; }

// Covers both stages of a join, the lookup and the open attempt. An established host link is
// untouched, as g_join no longer holds its socket.
void client_connect_cancel() {
  g_join.lookup.abandon();
  drop_attempt();
  g_join.active = false;
}

// Meant to be called every frame, it does one step without waiting: first collect the lookup
// result, then watch the current connect.
void client_connect_poll() {
  if (!g_join.active) return;
  if (g_join.lookup.running()) {
    NameLookupResult found;
    if (!g_join.lookup.take(&found)) return;
    g_join.addresses = found.list;
    // A lookup that reports no error but finds no address is a failure too, as there is nothing to
    // try.
    if (found.code != 0 || found.list.count == 0) {
      finish_failed(found.code, true);
      return;
    }
    try_next_address();
    return;
  }
  if (g_join.sock == NET_NO_SOCKET) return;
  int err = 0;
  int state = net_connect_check(g_join.sock, &err);
  if (state == 1) {
    finish_connected();
    return;
  }
  if (state == 0) {
    // The wait applies per address, so three silent ones take about 24 seconds before the join
    // fails.
    if (clock_ms() - g_join.started_ms < CONNECT_WAIT_MS) return;
    // An attempt still pending after the wait gets the timeout code, which brings up the timeout
    // hint and the IPv6 checklist.
    err = net_code_timed_out();
  }
  g_join.code = err;
  drop_attempt();
  // Must advance before the next call, or try_next_address would start again on the address that
  // just failed.
  g_join.index++;
  try_next_address();
}
