// What a client does with each line from its host.
#include <cstdio>
#include <cstring>

#include "app/ascii_text.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "app/window_hooks.h"
#include "launch/launch_ops.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/fingerprint_wire.h"
#include "lobby/link_out.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_stream.h"
#include "lobby/map_transfer.h"
#include "lobby/player_rate.h"
#include "lobby/reach_ops.h"
#include "lobby/roster_change.h"
#include "net/address_text.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

// The link being read right now (client_poll.cpp); lines that follow a handler closing
// it belong to a conversation that is over.
extern net_socket g_client_read_link;

namespace {
void handle_challenge(const char* arg) {
  char response[41];
  hmac_sha1_hex(g_settings.join_password, arg, response);
  client_sendf("AUTH %s", response);
  g_lobby.greet_at = 0;
  g_lobby.hello_sent = 0;
}

void handle_authok() {
  if (g_lobby.host_link != NET_NO_SOCKET && !g_lobby.hello_sent) send_hello();
  chat_log_add("-- AUTH OK --");
}

void handle_deny(const char* arg) {
  chat_log_add("!! HOST REJECTED PASSWORD: %s !!", arg);
  status_set("AUTH FAILED. WRONG PASSWORD.");
  g_lobby.auth_refused = 1;
  leave_room_password_refused();
}

void handle_map(const char* arg) {
  if (!is_safe_map_name(arg)) {
    chat_log_add("!! HOST SENT INVALID MAP NAME - IGNORED !!");
    g_lobby.selected_map[0] = '\0';
    return;
  }
  // The host took our upload when it selects it (under the name it stored it as).
  map_stream_confirmed(LINK_TO_HOST, arg);
  // The map just received from the host may be kept here under another name, beside a
  // different file of its own name: the selection means the received one.
  if (arg[0] && std::strcmp(arg, map_rx_announced_name()) == 0) arg = map_rx_stored_name();
  text_copy(g_lobby.selected_map, sizeof g_lobby.selected_map, arg);
  if (arg[0]) {
    chat_log_add("-- HOST SELECTED MAP: %s --", arg);
  } else {
    chat_log_add("-- HOST CLEARED MAP SELECTION --");
  }
}

void handle_welcome(const char* arg) {
  int32_t index = -1;
  int32_t frag = g_lobby.frag_limit;
  read_welcome_fields(arg, g_lobby.frag_limit, &index, &frag);
  if (index < 0 || index >= MAX_PLAYERS) {
    chat_log_add("!! HOST SENT INVALID PLAYER INDEX (%d) - IGNORED", index);
    return;
  }
  g_lobby.my_index = index;
  g_lobby.frag_limit = frag < 0 ? 0 : frag > 999 ? 999 : frag;
  chat_log_add("-- CONNECTED AS PLAYER %d --", index);
  status_set("CONNECTED. WAITING FOR OTHER PLAYERS...");
}

// The host sends the whole table again on every change: a player's private address is
// worth one warning, not one per table.
char g_warned_private[MAX_PLAYERS][48];

// address: the peer's address as the host announced it ("self" for the host, "*" for
// this client), which this client knows by the address it joined.
void warn_private_ipv4(int index, const char* name, const char* ipv4, const char* address) {
  // Players on one network all send private addresses: that matters only to a lobby
  // reached over the internet, or to a player known by the other family.
  bool by_join = std::strcmp(address, "self") == 0 || std::strcmp(address, "*") == 0;
  if (!lobby_reached_over_public() &&
      !private_ipv4_unproven(by_join ? lobby_join_target() : address)) {
    return;
  }
  char key[48];
  std::snprintf(key, sizeof key, "%s %s", name, ipv4);
  if (std::strcmp(g_warned_private[index], key) == 0) return;
  text_copy(g_warned_private[index], sizeof g_warned_private[index], key);
  chat_log_add("!! WARNING: %s sent a PRIVATE LAN IP (%s)", name, ipv4);
  chat_log_add("!! Won't connect across internet \xE2\x80\x94 peer needs ipify auto-detect");
}

void handle_peer(const char* arg) {
  PeerFields f;
  if (read_peer_fields(arg, g_lobby.game_port, &f) < 4) return;
  if (f.index < 0 || f.index >= MAX_PLAYERS) return;
  // The port goes into netlist.txt: a line with one no game can use is ignored.
  if (f.game_port < 1 || f.game_port > 65535) return;
  PlayerSlot& s = g_players.slots[f.index];
  s.ping_ms = f.ping_ms;
  s.in_use = 1;
  s.sock = NET_NO_SOCKET;
  s.team = f.team >= 0 && f.team <= 4 ? f.team : 0;
  text_copy(s.exe, sizeof s.exe, f.exe);
  text_copy(s.name, sizeof s.name, f.name);
  s.ipv4[0] = '\0';
  if (is_valid_ipv4(f.ipv4)) {
    text_copy(s.ipv4, sizeof s.ipv4, f.ipv4);
    if (is_private_ipv4(f.ipv4)) warn_private_ipv4(f.index, s.name, f.ipv4, f.address);
  }
  if (std::strcmp(f.address, "*") == 0) {
    text_copy(s.address, sizeof s.address, "self");
    s.is_local = 1;
    if (g_lobby.my_index == -1) g_lobby.my_index = f.index;
  } else {
    text_copy(s.address, sizeof s.address, f.address);
    s.is_local = 0;
  }
  s.game_port = f.game_port;
  s.ready = f.ready;
}

void handle_chat(const char* arg) {
  sound_chat_cue();
  const char* blank = std::strchr(arg, ' ');
  if (!blank) {
    chat_log_add("%s", arg);
    return;
  }
  char name[24];
  size_t n = static_cast<size_t>(blank - arg);
  text_copy(name, n + 1 < sizeof name ? n + 1 : sizeof name, arg);
  chat_log_add("<%s> %s", name, blank + 1);
}

void handle_quit(const char* arg) {
  if (std::strncmp(arg, "exe_mismatch", 12) == 0) {
    const char* e = arg + 12;
    while (*e == ' ') ++e;
    if (!*e) e = "?";
    chat_log_add("!! CANNOT JOIN: this room runs a DIFFERENT port (%s) !!", e);
    chat_log_add("!! Set your executable to match the host, then try again. !!");
    status_set("JOIN REFUSED: wrong port (host uses %s)", e);
    leave_room("wrong port");
    return;
  }
  chat_log_add("*** HOST CLOSED CONNECTION: %s ***", arg);
  leave_room(arg[0] ? arg : "host_shutdown");
}

void handle_hostexe(const char* arg) {
  if (std::strlen(arg) >= sizeof g_lobby.room_exe) return;  // no executable name is that long
  const char* mine = exe_file_name(g_settings.exe_path);
  if (arg[0]) text_copy(g_lobby.room_exe, sizeof g_lobby.room_exe, arg);
  if (!arg[0] || ascii_equals_nocase(arg, mine)) {
    chat_log_add("-- your executable matches the host (%s) --", mine);
    return;
  }
  chat_log_add("!! WARNING: the host runs \"%s\" but you run \"%s\" !!", arg, mine);
  chat_log_add("!! Different executables may be INCOMPATIBLE - switch to the host's port to be safe !!");
  status_set("EXE MISMATCH: host=%s  you=%s", arg, mine);
}

// "_" is the empty value; a value longer than the buffer makes the line invalid.
void copy_or_empty(char* dst, size_t size, const char* arg) {
  if (std::strlen(arg) >= size) return;
  text_copy(dst, size, std::strcmp(arg, "_") == 0 ? "" : arg);
}

void handle_setargs(const char* arg) {
  copy_or_empty(g_lobby.shared_args, sizeof g_lobby.shared_args, arg);
  text_copy(g_lobby.args_snapshot, sizeof g_lobby.args_snapshot, g_lobby.shared_args);
  text_copy(g_lobby.args_sent, sizeof g_lobby.args_sent, g_lobby.shared_args);
}

RateBucket g_host_map_starts;

// A host may start maps only as fast as a player may: each start opens a file on disk.
// A start dropped also ends the reception before it, which its chunks must not feed.
void handle_mapstart(const char* arg) {
  if (rate_take(&g_host_map_starts, rate_rule(RATE_MAP_START), clock_ms())) {
    map_rx_start(arg);
    return;
  }
  map_rx_reset();
  if (!g_host_map_starts.told) chat_log_add("-- the host sends map start lines too fast: ignoring them --");
  g_host_map_starts.told = true;
}

bool handle_map_line(const char* word, const char* arg) {
  if (std::strcmp(word, "MAPSTART") == 0) {
    handle_mapstart(arg);
  } else if (std::strcmp(word, "MAPCHUNK") == 0) {
    map_rx_chunk(arg);
  } else if (std::strcmp(word, "MAPABORT") == 0) {
    // send_failed ends the host's own stream to us; every other reason (busy, refused)
    // refuses our upload and leaves a map coming to us alone.
    bool refusal = std::strcmp(arg, MAPABORT_SEND_FAILED) != 0;
    if (map_stream_active(LINK_TO_HOST) && (refusal || !map_rx_active())) {
      map_stream_stop(LINK_TO_HOST);
      chat_log_add("!! .MAP UPLOAD REFUSED BY HOST: %s", arg[0] ? arg : "unknown");
    } else {
      map_rx_abort(arg);
    }
  } else if (std::strcmp(word, "MAPEND") == 0) {
    if (map_rx_active() && map_rx_end()) rate_give_back(&g_host_map_starts);
  } else {
    return false;
  }
  return true;
}

bool handle_table_line(const char* word, const char* arg) {
  if (std::strcmp(word, "PEERCLR") == 0) {
    table_clear();
  } else if (std::strcmp(word, "PEER") == 0) {
    handle_peer(arg);
  } else if (std::strcmp(word, "BYE") == 0) {
    long k = read_number(arg);
    if (k >= 0 && k < MAX_PLAYERS) slot_free(static_cast<int>(k));
  } else {
    return false;
  }
  client_roster_touched();
  return true;
}

bool handle_room_line(const char* word, const char* arg) {
  if (std::strcmp(word, "HOSTEXE") == 0) {
    handle_hostexe(arg);
  } else if (std::strcmp(word, "GAMEMODE") == 0) {
    copy_or_empty(g_lobby.game_mode, sizeof g_lobby.game_mode, arg);
  } else if (std::strcmp(word, "ARGSLOCK") == 0) {
    g_lobby.args_locked = read_number(arg) != 0 ? 1 : 0;
  } else if (std::strcmp(word, "SETARGS") == 0) {
    handle_setargs(arg);
  } else if (std::strcmp(word, "MAP") == 0) {
    handle_map(arg);
  } else if (std::strcmp(word, "FRAGLIMIT") == 0) {
    g_lobby.frag_limit = static_cast<int32_t>(read_number(arg));
  } else {
    return false;
  }
  return true;
}

bool handle_session_line(const char* word, const char* arg) {
  if (std::strcmp(word, "CHALLENGE") == 0) {
    handle_challenge(arg);
  } else if (std::strcmp(word, "AUTHOK") == 0) {
    handle_authok();
  } else if (std::strcmp(word, "DENY") == 0) {
    handle_deny(arg);
  } else if (std::strcmp(word, "WELCOME") == 0) {
    handle_welcome(arg);
  } else if (std::strcmp(word, "PING") == 0) {
    client_sendf("PONG %s", arg);
  } else if (std::strcmp(word, "QUIT") == 0) {
    handle_quit(arg);
  } else if (std::strcmp(word, "LAUNCH") == 0) {
    chat_log_add("*** HOST INITIATED LAUNCH ***");
    launch_game();
  } else {
    return false;
  }
  return true;
}

bool handle_social_line(const char* word, const char* arg) {
  if (std::strcmp(word, "CHAT") == 0) {
    handle_chat(arg);
  } else if (std::strcmp(word, "ALERT") == 0) {
    chat_log_add("*** ALERT by %s ***", arg[0] ? arg : "peer");
    sound_alert();
  } else if (std::strcmp(word, FINGERPRINT_WORD) == 0) {
    fingerprint_client_line(arg);
  } else {
    return false;
  }
  return true;
}
}  // namespace

void client_lines_reset() { g_host_map_starts = RateBucket{}; }

void client_handle_line(int32_t, char* line) {
  if (g_client_read_link != NET_NO_SOCKET && g_lobby.host_link != g_client_read_link) return;
  char word[16];
  const char* arg = "";
  parse_command(line, word, &arg);
  if (handle_session_line(word, arg) || handle_table_line(word, arg) ||
      handle_room_line(word, arg) || handle_social_line(word, arg) ||
      reach_client_line(word, arg)) {
    return;
  }
  handle_map_line(word, arg);
}
