/*
 * Brings an IRC connection up and takes it down again. irc_connect or irc_reconnect_now starts a
 * name lookup on a worker; irc_lookup_poll collects the result, puts IPv4 first and tries the
 * addresses one by one until a connect is up or under way. Once TCP is up, irc_transport_up goes
 * straight to registration or starts TLS first. Failures end in irc_close_session, which resets
 * the state of the attempt, followed by irc_plan_reconnect. Everything runs on the shared g_irc,
 * whose address list, current_address and try_index describe the attempt in progress.
 */
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_connect_steps.h"
#include "irc/irc_link.h"
#include "irc/irc_session.h"
#include "net/name_lookup.h"
#include "net/address_text.h"
#include "net/socket_ops.h"
#include "platform/clock.h"
#include "platform/sleep.h"
#include "platform/text_copy.h"

namespace {
// The server's name lookup runs on a worker; irc_lookup_poll picks the answer up.
NameLookup g_server_lookup;

const char* family_tag(int family) {
  if (family == ADDR_FAMILY_V4) return "v4";
  if (family == ADDR_FAMILY_V6) return "v6";
  return "v?";
}

void log_attempt(const NetAddress* address) {
  char text[65];
  if (!addr_to_text(address->family, address->raw, text, sizeof text)) text_copy(text, sizeof text, "?");
  irc_log_add("-- trying %s:%s [%s] (%d/%d) --", text, g_settings.irc_port,
              family_tag(address->family), g_irc.try_index, g_irc.address_count);
}

// 1 = connect under way or up, 0 = the registration lines could not be sent, -1 = this
// address failed and the next one should be tried.
int start_attempt(const NetAddress* address) {
  int error_code = 0;
  net_socket sock = net_tcp_socket(address->family, &error_code);
  if (sock == NET_NO_SOCKET) return -1;
  // 1 means connected at once, 0 means the connect is still under way, and other values are a
  // failure for this address.
  int started = net_connect_start(sock, address, &error_code);
  if (started == 1) {
    // Stored before irc_transport_up, which works on g_irc.socket.
    g_irc.socket = sock;
    g_irc.phase_ms = clock_ms();
    if (irc_transport_up() != 0) {
      irc_log_add("!! send CAP/NICK/USER failed");
      irc_attempt_failed("IRC: send failed");
      return 0;
    }
    if (!g_settings.irc_tls) irc_log_add("-- TCP up immediately, sent CAP+NICK+USER --");
    return 1;
  }
  if (started == 0) {
    g_irc.socket = sock;
    // The outcome is not known yet, so no registration line is sent here; that waits for
    // irc_transport_up.
    g_irc.state = IRC_CONNECTING;
    g_irc.phase_ms = g_irc.activity_ms = clock_ms();
    g_irc.cap_state = 0;
    status_set("IRC: connecting (try %d/%d) ...", g_irc.try_index, g_irc.address_count);
    return 1;
  }
  // This socket was never stored in g_irc, so irc_close_session would not find it and it has to be
  // closed here.
  net_close(sock);
  char label[200];
  net_error_label(error_code, label, sizeof label);
  irc_log_add("   refused %s, advancing to next address", label);
  return -1;
}

void report_dns_failure(int error_code) {
  char label[200];
  net_error_label(error_code, label, sizeof label);
  irc_log_add("!! DNS lookup failed for %s (%s)", g_settings.irc_server, label);
  irc_log_add("!! check the internet connection and the server name on the IRC settings screen.");
  status_set("IRC: DNS FAILED");
  g_irc.addresses.count = 0;
}

void start_lookup() {
  irc_log_add("*** connecting to %s:%s as %s ***", g_settings.irc_server, g_settings.irc_port,
              g_settings.irc_nick);
  irc_log_add("-- resolving DNS (window may briefly freeze) --");
  status_set("IRC: resolving %s ...", g_settings.irc_server);
  // Set while only the lookup is running, so chat input is already answered with "still
  // connecting".
  g_irc.state = IRC_CONNECTING;
  name_lookup_start(&g_server_lookup, g_settings.irc_server, g_settings.irc_port, 0);
}
}  // namespace

void irc_order_addresses(NetAddressList* list) {
  NetAddressList ordered = {};
  // The first pass takes the IPv4 entries, the second the rest, each in the order found: v6a, v4a,
  // v6b, v4b becomes v4a, v4b, v6a, v6b.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < list->count; ++i) {
      bool v4 = list->items[i].family == ADDR_FAMILY_V4;
      if (v4 == (pass == 0)) ordered.items[ordered.count++] = list->items[i];
    }
  }
  *list = ordered;
}

int irc_begin_registration() {
  net_set_nodelay(g_irc.socket);
  g_irc.state = IRC_REGISTERING;
  g_irc.phase_ms = g_irc.activity_ms = g_irc.last_line_ms = clock_ms();
  g_irc.ping_sent_ms = 0;
  g_irc.cap_state = 1;
  g_irc.cap_sent_ms = g_irc.phase_ms;
  // Counts the NICK line sent below as the first try.
  g_irc.nick_tries = 1;
  g_irc.nicklen = 0;
  // The usual channel-mode symbols, stripped from names until the server's own list replaces them.
  text_copy(g_irc.name_prefixes, sizeof g_irc.name_prefixes, "@%+");
  text_copy(g_irc.nick, sizeof g_irc.nick, g_settings.irc_nick);
  // Has to precede the lines below, because a reset after them would drop what they queued.
  irc_queue_reset(&g_irc.out, g_irc.phase_ms);
  if (irc_sendf("CAP LS 302") != 0) return -1;
  if (irc_sendf("NICK %s", g_irc.nick) != 0) return -1;
  if (irc_sendf("USER %s 0 * :Talvex Launcher User", g_irc.nick) != 0) return -1;
  return irc_link_flush();
}

int irc_transport_up() {
  if (!g_settings.irc_tls) return irc_begin_registration();
  net_set_nodelay(g_irc.socket);
  // Stays in the connecting state during the handshake, and returns without sending CAP, NICK or
  // USER, so none of them leaves in plain text.
  g_irc.state = IRC_CONNECTING;
  return irc_link_start_tls();
}

// Returns 1 as soon as a connect is up or under way, and 0 when the list is exhausted or the
// registration lines could not be sent. Refused addresses are skipped within the same call.
// current_address is the index from 0, try_index the number from 1 shown in the log.
int irc_try_next_address() {
  for (;;) {
    if (g_irc.current_address < 0 || g_irc.current_address >= g_irc.addresses.count) {
      if (g_irc.address_count == 1) {
        irc_log_add("!! tried 1 address, not accepted");
      } else {
        irc_log_add("!! tried all %d addresses, none accepted", g_irc.address_count);
      }
      return 0;
    }
    const NetAddress* address = &g_irc.addresses.items[g_irc.current_address];
    log_attempt(address);
    int started = start_attempt(address);
    if (started >= 0) return started;
    g_irc.current_address++;
    g_irc.try_index++;
  }
}

void irc_advance_address(const char* status_when_none_left) {
  // Closes only the link. irc_close_session would also empty the address list that the next try
  // reads.
  irc_link_close();
  g_irc.current_address++;
  g_irc.try_index++;
  if (irc_try_next_address()) return;
  irc_attempt_failed(status_when_none_left);
}

void irc_tls_refused() {
  irc_close_session(false);
  status_set("IRC: TLS failed, not connected (see the IRC log)");
  irc_plan_reconnect();  // only a session that was up and dropped goes on trying
}

// A server that refuses now may take the next attempt (a restart, a network coming up);
// the first failure also points at where the server is set, for a wrong name or port.
void irc_attempt_failed(const char* status) {
  irc_close_session(false);
  status_set("%s", status);
  if (g_irc.reconnect_step == 0) {
    irc_log_add("!! check the server and port: [ SETTINGS ] at the top opens the IRC settings.");
  }
  // Follows auto_reconnect, which irc_disconnect clears, so a player who chose to go offline is
  // not connected again.
  g_irc.reconnecting = g_irc.auto_reconnect;
  irc_plan_reconnect();
}

void irc_connect() {
  sanitize_irc_nick(g_settings.irc_nick);
  // RECONN while a lost connection is being restored: at once, with the delays from the
  // start and the channels kept.
  int restoring = g_irc.reconnecting;
  int extra_count = g_irc.extra_count;
  // Clears the retry plan and sets extra_count to 0 but leaves the names in extra_channels, so
  // putting the count back below restores the whole list.
  irc_disconnect();
  g_irc.reconnecting = restoring;
  if (restoring) g_irc.extra_count = extra_count;
  log_clear(&irc_log);
  irc_log.scroll_back = 0;
  g_irc.room_count = 0;
  // irc_disconnect has just cleared this. It is set before the lookup starts, so that a failed
  // lookup can already plan a retry.
  g_irc.auto_reconnect = 1;
  start_lookup();
}

void irc_reconnect_now() {
  sanitize_irc_nick(g_settings.irc_nick);
  irc_close_session(false);
  start_lookup();
}

bool irc_lookup_pending() { return g_server_lookup.running(); }

void irc_lookup_poll() {
  NameLookupResult found;
  // Nothing to do until the worker has a result, so this can be called again and again.
  if (!g_server_lookup.take(&found)) return;
  g_irc.addresses = found.list;
  int error_code = found.code;
  if (error_code != 0 || g_irc.addresses.count <= 0) {
    report_dns_failure(error_code);
    // The session was already reset before the lookup began, so the state is all that has to go
    // back.
    g_irc.state = IRC_OFFLINE;
    irc_plan_reconnect();
    return;
  }
  irc_order_addresses(&g_irc.addresses);
  g_irc.address_count = g_irc.addresses.count;
  g_irc.current_address = 0;
  g_irc.try_index = 1;
  irc_log_add("-- DNS returned %d address(es) (IPv4 tried first) --", g_irc.address_count);

  // The lobby player name follows the IRC nick.
  text_copy(g_settings.player_name, sizeof g_settings.player_name, g_settings.irc_nick);
  sanitize_player_name();

  if (!irc_try_next_address()) {
    irc_log_add("!! every address refused on first try");
    irc_attempt_failed("IRC: all addresses refused");
  }
}

// Going offline for good: the retry plan and the channels to rejoin go first, then the session
// closes with a QUIT.
void irc_disconnect() {
  g_irc.auto_reconnect = 0;
  g_irc.reconnecting = 0;
  g_irc.reconnect_at_ms = 0;
  g_irc.reconnect_step = 0;
  g_irc.extra_count = 0;
  irc_close_session(true);
}

void irc_close_session(bool send_quit) {
  // A lookup still running belongs to the attempt being closed, and its answer must not start a
  // connection later.
  g_server_lookup.abandon();
  if (g_irc.socket != NET_NO_SOCKET) {
    // Before the welcome there is no registered session to say goodbye from.
    if (send_quit && g_irc.state >= IRC_WELCOMED) {
      irc_sendf("QUIT :leaving");
      platform_sleep_ms(20);  // lets the QUIT line leave before the close
    }
    irc_link_close();
  }
  // Lines still waiting for the old connection must not go out on the next one.
  irc_queue_reset(&g_irc.out, clock_ms());
  g_irc.skipping_long_line = 0;
  g_irc.recv_len = 0;
  g_irc.recv_buf[0] = '\0';
  g_irc.state = IRC_OFFLINE;
  users_clear();
  g_irc.last_announce_ms = 0;
  g_irc.phase_ms = 0;
  g_irc.activity_ms = 0;
  g_irc.cap_state = 0;
  g_irc.cap_sent_ms = 0;
  g_irc.addresses.count = 0;
  // Out of range on purpose: irc_try_next_address finds nothing to try until a lookup sets it to
  // 0.
  g_irc.current_address = -1;
  g_irc.try_index = 0;
  g_irc.address_count = 0;
  for (int& joined : g_irc.lobby_joined) joined = 0;
  for (int& refused : g_irc.lobby_refused) refused = 0;
  // Lets the next session's first joined lobby choose the chat channel again.
  g_irc.chat_settled = 0;
  g_irc.requested_nick[0] = '\0';
  g_irc.ping_sent_ms = 0;
  text_copy(g_irc.chat_channel, sizeof g_irc.chat_channel, IRC_LOBBY_CHANNELS[0]);
  g_irc.room_count = 0;
}
