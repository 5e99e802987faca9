// Opening a hosted lobby: port checks, listeners, addresses, the host's own slot.
#include <string_view>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "app/navigation.h"
#include "irc/irc_ops.h"
#include "lobby/host_links.h"
#include "lobby/invite_link.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "net/socket_ops.h"
#include "platform/text_copy.h"

namespace {
bool port_in_range(long p) { return p >= 1 && p <= 65535; }

// Returns the last socket error, 0 when at least one listener is open.
int open_listeners(int port) {
  if (g_lobby.listen_secondary != NET_NO_SOCKET) net_close(g_lobby.listen_secondary);
  g_lobby.listen_secondary = NET_NO_SOCKET;
  g_lobby.listening_v4 = 0;
  g_lobby.listening_v6 = 0;
  int err = 0;
  net_socket v6 = net_listen_tcp(ADDR_FAMILY_V6, port, &err);
  net_socket v4 = net_listen_tcp(ADDR_FAMILY_V4, port, &err);
  g_lobby.listening_v6 = v6 != NET_NO_SOCKET;
  g_lobby.listening_v4 = v4 != NET_NO_SOCKET;
  // The IPv6 listener takes the primary place when it opened, otherwise IPv4 does. The primary is
  // therefore empty only when both families failed, and callers can test that one field. With one
  // family missing the lobby still opens.
  if (v6 != NET_NO_SOCKET) {
    g_lobby.listen_primary = v6;
    g_lobby.listen_secondary = v4;
  } else {
    g_lobby.listen_primary = v4;
  }
  return g_lobby.listen_primary == NET_NO_SOCKET ? err : 0;
}

// Replaces the detected addresses with the ones typed in the settings. Each family is judged
// alone, and one that does not pass is reported in the chat log while the detected address stays
// in use.
void apply_manual_addresses() {
  if (!g_settings.override_ip_on) return;
  const char* v4 = g_settings.override_ipv4;
  if (v4[0] && is_valid_ipv4(v4)) {
    text_copy(own_ipv4, sizeof own_ipv4, v4);
  } else if (v4[0]) {
    chat_log_add("!! INVALID MANUAL IPv4 IGNORED: %s !!", v4);
  }
  const char* v6 = g_settings.override_ipv6;
  if (v6[0] && is_global_ipv6(v6)) {
    text_copy(own_ipv6, sizeof own_ipv6, v6);
  } else if (v6[0]) {
    chat_log_add("!! INVALID MANUAL IPv6 IGNORED: %s !!", v6);
    chat_log_add("!! Use a GLOBAL IPv6, usually starting with 2xxx or 3xxx.");
    chat_log_add("!! Do not use fe80::, fd::, fc::, Teredo, or 6to4 for internet play.");
  }
}

// The text "?.?.?.?" marks an address that was not found, so a filled string is not enough proof
// of a known one.
bool own_ipv4_known() { return own_ipv4[0] && std::string_view(own_ipv4) != "?.?.?.?"; }

// Seats the host as a player without a connection. The is_local mark is what makes line handling,
// link pumping and argument sending pass over this slot. If no slot is free, my_index is left
// alone.
void fill_own_slot() {
  int k = slot_alloc();
  if (k < 0) return;
  PlayerSlot& s = g_players.slots[k];
  s.is_local = 1;
  s.authed = 1;
  text_copy(s.name, sizeof s.name, g_settings.player_name);
  text_copy(s.address, sizeof s.address, "self");
  text_copy(s.exe, sizeof s.exe, exe_file_name(g_settings.exe_path));
  if (own_ipv4_known()) text_copy(s.ipv4, sizeof s.ipv4, own_ipv4);
  s.game_port = g_lobby.game_port;
  g_lobby.my_index = k;
  text_copy(g_lobby.room_exe, sizeof g_lobby.room_exe, exe_file_name(g_settings.exe_path));
}

// The invite links of the addresses shared so far, one per family, so that a later,
// better address (the public one) is printed again and an unchanged one is not.
char g_invited_v4[64];
char g_invited_v6[96];

void log_invite(const char* address, char* invited, size_t invited_size) {
  char link[INVITE_LINK_MAX];
  // Compares with the address last shared, so calling this again after nothing changed prints
  // nothing.
  if (!address[0] || std::string_view(address) == invited) return;
  if (!invite_link_make(address, g_lobby.lobby_port, link, sizeof link)) return;
  // Remembered only once a link was made, so an address that gave none is tried again at the next
  // call.
  text_copy(invited, invited_size, address);
  chat_log_add("-- invite: %s --", link);
}

void log_invites() {
  if (own_ipv4_known()) log_invite(own_ipv4, g_invited_v4, sizeof g_invited_v4);
  log_invite(own_ipv6, g_invited_v6, sizeof g_invited_v6);
}

void log_summary() {
  // At least one listener is open by now, since host_start returns earlier otherwise; the last
  // case can only mean IPv4.
  const char* kind = g_lobby.listening_v4 && g_lobby.listening_v6 ? "IPv4 + IPv6"
                     : g_lobby.listening_v6                        ? "IPv6 only"
                                                                   : "IPv4 only";
  chat_log_add("*** HOSTING ON :%d (%s) ***", g_lobby.lobby_port, kind);
  chat_log_add("*** xDuke UDP game port = %d ***", g_lobby.game_port);
  if (own_ipv4_known()) chat_log_add("*** YOUR IPv4: %s ***", own_ipv4);
  if (own_ipv6[0]) {
    chat_log_add("*** YOUR IPv6: %s ***", own_ipv6);
    chat_log_add("*** YOUR IPv6 TYPE: %s ***", ipv6_kind_text(own_ipv6));
  }
  chat_log_add("*** share the matching IP+PORT with your peers ***");
  // Forgets what an earlier lobby shared, so that a new one prints its invites even when the
  // addresses are the same.
  g_invited_v4[0] = g_invited_v6[0] = '\0';
  log_invites();
}
}  // namespace

// Opens a lobby in steps that depend on each other. The ports are checked before the old lobby is
// shut down, so a bad port number leaves a running lobby as it was. Then come the addresses, the
// listeners, the host's own seat and the announcements.
void host_start() {
  host_warnings_reset();
  long lobby_port = read_number(g_settings.host_lobby_port);
  long game_port = read_number(g_settings.game_port);
  if (!port_in_range(lobby_port)) {
    status_set("BAD CTRL PORT");
    return;
  }
  if (!port_in_range(game_port)) {
    status_set("BAD GAME PORT");
    return;
  }
  // The two ports must differ even though one carries the lobby's TCP and the other the game's
  // UDP.
  if (lobby_port == game_port) {
    status_set("LOBBY PORT and GAME PORT must be different! (try %d / %d)", 23514, 23513);
    return;
  }
  g_lobby.game_port = static_cast<int32_t>(game_port);
  g_lobby.lobby_port = static_cast<int32_t>(lobby_port);
  g_lobby.frag_limit = 0;
  sanitize_player_name();
  log_clear(&chat_log);
  detect_local_ipv4(own_ipv4);
  detect_local_ipv6(own_ipv6);
  lobby_shutdown();
  // The role is set here, after the old lobby ended under its own role, so that no
  // caller can leave a stale one behind.
  g_lobby.hosting = 1;

  int err = open_listeners(g_lobby.lobby_port);
  if (g_lobby.listen_primary == NET_NO_SOCKET) {
    char label[200];
    net_error_label(err, label, sizeof label);
    status_set("BIND FAILED ON PORT %d (%s)", g_lobby.lobby_port, label);
    return;
  }
  public_address_lookup_start();
  // Follows the detection above, whose results it may replace, and comes before the seat and the
  // summary, which both read the final addresses.
  apply_manual_addresses();
  fill_own_slot();
  log_summary();
  status_set("HOSTING. WAITING FOR PLAYERS.");
  place_report(PLACE_LOBBY);
  if (g_app.return_to_irc && irc_in_channel()) {
    room_announce();
    chat_log_add("-- announced room on IRC %s --", "#TalvexLauncher");
  }
  // Both copies start equal to the shared arguments, so comparing against either shows no
  // difference until somebody edits them.
  text_copy(g_lobby.args_sent, sizeof g_lobby.args_sent, g_lobby.shared_args);
  text_copy(g_lobby.args_snapshot, sizeof g_lobby.args_snapshot, g_lobby.shared_args);
  g_lobby.args_changed_at = 0;
}

// Runs when the public address lookup has answered, possibly long after the lobby opened. It
// brings the host's seat, the players' tables, the invites and the room announcement up to date.
void host_public_address_arrived() {
  if (!g_lobby.hosting) return;
  // A manual address still wins over the service's answer, as it did at the start.
  if (g_settings.override_ip_on && is_valid_ipv4(g_settings.override_ipv4)) {
    text_copy(own_ipv4, sizeof own_ipv4, g_settings.override_ipv4);
  }
  if (g_settings.override_ip_on && is_global_ipv6(g_settings.override_ipv6)) {
    text_copy(own_ipv6, sizeof own_ipv6, g_settings.override_ipv6);
  }
  int k = g_lobby.my_index;
  // The index is checked along with is_local, because fill_own_slot may have found no seat.
  // Without a known IPv4 the seat keeps what it had and no table is sent.
  if (k >= 0 && k < MAX_PLAYERS && g_players.slots[k].is_local && own_ipv4_known()) {
    text_copy(g_players.slots[k].ipv4, sizeof g_players.slots[k].ipv4, own_ipv4);
    broadcast_table();
  }
  // Prints only the family whose address changed: a new IPv4 beside the same IPv6 gives one new
  // invite line.
  log_invites();
  if (g_app.return_to_irc && irc_in_channel()) room_announce();
}
