// What the host does with each line from a client.
#include <cstdio>
#include <cstring>

#include "app/ascii_text.h"
#include "app/app_state.h"
#include "app/console_print.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/text_mask.h"
#include "app/window_hooks.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/fingerprint_wire.h"
#include "lobby/host_links.h"
#include "lobby/host_map_relay.h"
#include "lobby/host_strangers.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_names.h"
#include "lobby/player_rate.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/reach_ops.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
const char* or_peer(const char* name) { return name[0] ? name : "peer"; }

// Until the password is proven, AUTH is the one word that counts. The expected answer is computed
// from the room password and the nonce sent in CHALLENGE, so the password itself never has to
// cross the network. A wrong answer ends the connection at once, without a second try.
void handle_auth(int k, const char* word, const char* arg) {
  PlayerSlot& s = g_players.slots[k];
  if (std::strcmp(word, "AUTH") != 0) return;
  char expected[41];
  hmac_sha1_hex(g_settings.room_password, s.nonce, expected);
  if (auth_response_matches(expected, arg)) {
    s.authed = 1;
    host_sendf(k, "AUTHOK");
    return;
  }
  host_sendf(k, "DENY bad_password");
  chat_log_add("-- kicked %s: bad password --", s.address);
  // Comes last: it flushes the queued DENY and then frees the slot, after which s.address no
  // longer belongs to this client.
  host_release_slot(k);
}

// A private address is what every player on one network sends; it matters only for a
// player who reached the lobby over the internet or over the other family.
void log_private_ipv4(const PlayerSlot& s, const char* ipv4) {
  if (!is_private_ipv4(ipv4) || !private_ipv4_unproven(s.address)) return;
  const char* name = s.name;
  chat_log_add("!! WARNING: %s sent a PRIVATE LAN IP (%s)", name, ipv4);
  chat_log_add("!! Won't connect across internet \xE2\x80\x94 peer needs ipify auto-detect");
}

// The host's own IPv6 is said to be no good online once, when someone comes from there.
bool g_told_own_ipv6 = false;

// Speaks up only when the host has an IPv6, that IPv6 is not global, and the player came from a
// public address; a game within one network gets no warning.
void warn_own_ipv6_for(const PlayerSlot& s) {
  if (g_told_own_ipv6 || !own_ipv6[0] || is_global_ipv6(own_ipv6)) return;
  if (!is_public_address(s.address)) return;
  g_told_own_ipv6 = true;
  chat_log_add("!! WARNING: this IPv6 is not global.");
  chat_log_add("!! For online play, prefer IPv6 starting with 2xxx or 3xxx.");
}

void console_joined(const PlayerSlot& s) {
  int n = count_players();
  console_print("[HOST] %s joined from %s \xE2\x80\x94 %d player%s in lobby\n", s.name, s.address, n,
                n == 1 ? "" : "s");
  console_print("[HOST] type 'go' + ENTER to start the match\n");
}

// A seated player greeting again changes nothing, except that its public address, when
// its fetch answered after the first greeting, now reaches the others.
void handle_greeting_again(int k, const HelloFields& f) {
  PlayerSlot& s = g_players.slots[k];
  if (!rate_allow(k, RATE_NAME)) return;
  // A missing, malformed or unchanged address ends here, so a repeated greeting does not cause
  // another table.
  if (!is_valid_ipv4(f.ipv4) || std::strcmp(s.ipv4, f.ipv4) == 0) return;
  text_copy(s.ipv4, sizeof s.ipv4, f.ipv4);
  log_private_ipv4(s, f.ipv4);
  broadcast_table();
}

// Seats a connection as a player. Its fields are cleaned and stored first, then greeted is set,
// and only then do the replies and the table go out, because the sending helpers skip a slot that
// has not greeted.
void handle_hello(int k, const char* arg) {
  PlayerSlot& s = g_players.slots[k];
  HelloFields f;
  if (read_hello_fields(arg, g_lobby.game_port, &f) < 2) return;
  if (std::strcmp(f.protocol, "DUKE3DLOBBY/2") != 0) {
    // A seated player is not thrown out for a later greeting with another protocol word; the line
    // is ignored.
    if (s.greeted) return;
    host_sendf(k, "QUIT protocol_mismatch");
    chat_log_add("-- kicked %s: proto mismatch --", s.address);
    host_stranger_gone(k);
    return;
  }
  if (s.greeted) {
    handle_greeting_again(k, f);
    return;
  }
  const char* own_exe = exe_file_name(g_settings.exe_path);
  // Names and executables travel to every player in PEER lines: no control reaches them.
  text_mask_controls(f.name, false);
  text_mask_controls(f.exe, false);
  text_copy(s.exe, sizeof s.exe, f.exe[0] ? f.exe : "?");
  // The final name may differ from the one asked for, so everything below uses s.name, not f.name.
  unique_player_name(f.name, k, s.name, sizeof s.name);
  if (f.exe[0] && !ascii_equals_nocase(f.exe, own_exe)) {
    chat_log_add("!! %s uses a DIFFERENT port (%s) - flagged with (!) (room is %s) !!", s.name,
                 f.exe, own_exe[0] ? own_exe : "?");
  }
  s.greeted = 1;
  // A port outside 1 to 65535, such as 0 or 70000, falls back to the lobby's own game port.
  s.game_port = f.game_port >= 1 && f.game_port <= 65535 ? f.game_port : g_lobby.game_port;
  // Without a valid address the field stays empty, and PEER lines then show "-".
  s.ipv4[0] = '\0';
  if (is_valid_ipv4(f.ipv4)) {
    text_copy(s.ipv4, sizeof s.ipv4, f.ipv4);
    log_private_ipv4(s, f.ipv4);
  }
  warn_own_ipv6_for(s);
  chat_log_add("*** %s JOINED (%s:%d) ***", s.name, s.address, s.game_port);
  console_joined(s);
  host_sendf(k, "WELCOME %d %d", k, g_lobby.frag_limit);
  host_sendf(k, "HOSTEXE %s", own_exe[0] ? own_exe : "?");
  // The map and arguments were broadcast when they were chosen, before this player could hear
  // them, so they are repeated here to this slot alone.
  if (g_lobby.selected_map[0]) host_sendf(k, "MAP %s", g_lobby.selected_map);
  send_args_to_slot(k);
  broadcast_table();
}

void handle_chat(int k, char* arg) {
  const PlayerSlot& s = g_players.slots[k];
  if (!rate_allow(k, RATE_CHAT)) return;
  // Masked once, in place, before both uses: the host's log and the relayed line show the same
  // text. The sender gets its own line back too, as host_send_all leaves out no listening slot.
  text_mask_controls(arg, false);
  chat_log_add("<%s> %s", s.name, arg);
  sound_chat_cue();
  host_send_all("CHAT %s %s", s.name, arg);
}

void handle_alert(int k) {
  if (!rate_allow(k, RATE_ALERT)) return;
  uint32_t now = clock_ms();
  // The ten seconds are shared by the whole room, on top of each player's own rate: after an alert
  // at 50000, one from anybody is dropped until 60000. Zero means no alert yet, and the unsigned
  // difference stays right when the clock wraps.
  if (g_lobby.alert_at != 0 && now - g_lobby.alert_at < 10000) return;
  g_lobby.alert_at = now;
  const char* name = or_peer(g_players.slots[k].name);
  chat_log_add("*** ALERT by %s ***", name);
  sound_alert();
  host_send_all("ALERT %s", name);
}

void handle_ready(int k, const char* arg) {
  PlayerSlot& s = g_players.slots[k];
  if (!rate_allow(k, RATE_READY)) return;
  s.ready = read_number(arg) != 0 ? 1 : 0;
  chat_log_add("-- %s %s --", s.name, s.ready ? "ACTIVATED PLAY" : "DE-ACTIVATED PLAY");
  broadcast_table();
  // Kept last because starting a match polls the lobby from inside this call, and that poll may
  // free this very slot.
  launch_when_all_ready();
}

void handle_team(int k, const char* arg) {
  long t = read_number(arg);
  // Clamped to 0 to 4 while still a long, so a huge number cannot change its meaning when
  // narrowed: -2 becomes 0 and 9 becomes 4.
  g_players.slots[k].team = static_cast<int32_t>(t < 0 ? 0 : t > 4 ? 4 : t);
  broadcast_table();
}

void handle_myexe(int k, const char* arg) {
  PlayerSlot& s = g_players.slots[k];
  if (!rate_allow(k, RATE_EXE)) return;
  char exe[64];
  if (read_exe_field(arg, exe) < 1) return;
  text_mask_controls(exe, false);
  text_copy(s.exe, sizeof s.exe, exe);
  chat_log_add("-- %s switched port to %s --", or_peer(s.name), exe);
  broadcast_table();
}

// Any player may change the shared arguments while the host has not locked them. A lone "_" stands
// for empty text, the same mark send_args_to_slot uses in the other direction.
void handle_setargs(const char* arg) {
  if (g_lobby.args_locked) return;
  text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args,
            std::strcmp(arg, "_") == 0 ? "" : arg);
  // The snapshot is updated here and args_sent inside broadcast_args, so both follow the shared
  // text after a client's change.
  text_copy(g_lobby.args_snapshot, sizeof g_lobby.args_snapshot, g_lobby.shared_args);
  broadcast_args();
}

void handle_quit(int k) {
  if (host_slot_is_stranger(k)) {
    host_stranger_gone(k);
    return;
  }
  // The name is logged before the release, while the slot still holds it.
  chat_log_add("*** %s DISCONNECTED ***", g_players.slots[k].name);
  host_release_slot(k);
  broadcast_table();
}

void handle_pong(int k, const char* arg) {
  // The client echoes a host clock value: 5000 returned at 5080 gives 80 ms. A number later than
  // the present wraps to a huge unsigned value and ends at the 60000 cap. No table is asked for;
  // the new ping travels with the next one.
  uint32_t rtt = clock_ms() - read_unsigned(arg);
  g_players.slots[k].ping_ms = static_cast<int32_t>(rtt < 60000 ? rtt : 60000);
}

// Returns false for a word that is not about map transfer.
bool handle_map_line(int k, const char* word, const char* arg) {
  if (std::strcmp(word, "MAPSTART") == 0) {
    host_map_start(k, arg);
  } else if (std::strcmp(word, "MAPCHUNK") == 0) {
    host_map_chunk(k, arg);
  } else if (std::strcmp(word, "MAPABORT") == 0) {
    host_map_abort(k, arg);
  } else if (std::strcmp(word, "MAPEND") == 0) {
    host_map_end(k);
  } else {
    return false;
  }
  return true;
}
}  // namespace

// Passes each line through gates in a fixed order: the slot must hold a remote connection, then it
// must be authenticated, then greeted. Only after that do the words of a player reach their
// handlers, so the handlers themselves need not check again.
void host_handle_line(int32_t k, char* line) {
  if (k < 0 || k >= MAX_PLAYERS || !g_players.slots[k].in_use) return;
  PlayerSlot& s = g_players.slots[k];
  if (s.sock == NET_NO_SOCKET || s.is_local) return;
  char word[16];
  const char* rest = "";
  parse_command(line, word, &rest);
  // The argument is part of this line: what the host relays is masked in place.
  char* arg = line + (rest - line);
  if (!s.authed) {
    handle_auth(k, word, arg);
    return;
  }
  if (std::strcmp(word, "HELLO") == 0) {
    // QUIT is let through so that a connection can leave before it has greeted.
    handle_hello(k, arg);
  } else if (!s.greeted && std::strcmp(word, "QUIT") != 0) {
    // Not a player yet: nothing it says reaches the others.
    return;
  } else if (std::strcmp(word, "CHAT") == 0) {
    handle_chat(k, arg);
  } else if (std::strcmp(word, "ALERT") == 0) {
    handle_alert(k);
  } else if (std::strcmp(word, "READY") == 0) {
    handle_ready(k, arg);
  } else if (std::strcmp(word, "SETTEAM") == 0) {
    handle_team(k, arg);
  } else if (std::strcmp(word, "MYEXE") == 0) {
    handle_myexe(k, arg);
  } else if (std::strcmp(word, "SETARGS") == 0) {
    handle_setargs(arg);
  } else if (std::strcmp(word, "QUIT") == 0) {
    handle_quit(k);
  } else if (std::strcmp(word, "PONG") == 0) {
    handle_pong(k, arg);
  } else if (std::strcmp(word, "PING") == 0) {
    host_sendf(k, "PONG %s", arg);
  } else if (std::strcmp(word, FINGERPRINT_WORD) == 0) {
    fingerprint_host_line(k, arg);
  } else if (!reach_host_line(k, word, arg)) {
    // Last in the chain: a word that reach_host_line and this both decline is dropped without an
    // answer.
    handle_map_line(k, word, arg);
  }
}

// Called when a lobby opens, so the IPv6 warning can appear once in each lobby.
void host_warnings_reset() { g_told_own_ipv6 = false; }
