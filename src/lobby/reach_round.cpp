// The reachability check on the game port: the socket, the rounds of probes, the lines
// to and from the host, and the chat lines that tell the players what was found.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/endpoint_text.h"
#include "app/message_log.h"
#include "app/redraw.h"
#include "lobby/host_links.h"
#include "lobby/link_out.h"
#include "lobby/player_table.h"
#include "lobby/reach_ops.h"
#include "net/udp_endpoint.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/text_copy.h"
#include "platform/udp_probe.h"

namespace {
constexpr int DATAGRAMS_PER_FRAME = 64;

struct ReachRound {
  net_socket sock = NET_NO_SOCKET;
  int32_t port = 0;
  uint32_t round_at = 0;
  bool busy_logged = false;
  std::string summary;  // the last summary written to the chat log
  std::string shown;    // the last matrix drawn
};
ReachRound g_round;

// A valid own index is not enough for a client: it must also still hold its link to the host.
bool in_lobby() {
  if (g_lobby.my_index < 0 || g_lobby.my_index >= MAX_PLAYERS) return false;
  return g_lobby.hosting || g_lobby.host_link != NET_NO_SOCKET;
}

void fresh_token(char out[REACH_TOKEN_SIZE]) {
  static const char hex[] = "0123456789abcdef";
  unsigned char raw[8];
  if (!platform_random_bytes(raw, sizeof raw)) {
    static uint32_t counter = 0;
    // Without random bytes the token comes from the clock and a counter. The counter makes two
    // tokens drawn in the same millisecond differ. The shifts run from 0 to 28 in steps of 4,
    // spreading the 32 bits over all eight bytes.
    uint32_t mix = clock_ms() * 2654435761u + ++counter;
    for (int i = 0; i < 8; ++i) raw[i] = static_cast<unsigned char>(mix >> (i * 4));
  }
  for (int i = 0; i < 8; ++i) {
    out[2 * i] = hex[raw[i] >> 4];
    out[2 * i + 1] = hex[raw[i] & 15];
  }
  out[16] = '\0';
}

// Keeps the socket on the lobby's current game port and reopens it when that port changes. A
// failed open is tried again on the next tick, but busy_logged limits the chat to one line until
// an open succeeds.
bool open_port() {
  if (g_round.sock != NET_NO_SOCKET && g_round.port == g_lobby.game_port) return true;
  reach_release_port();
  int err = 0;
  g_round.sock = udp_endpoint_open(g_lobby.game_port, &err);
  if (g_round.sock == NET_NO_SOCKET) {
    if (!g_round.busy_logged) {
      chat_log_add("-- reach check: UDP %d not available (err %d) --", g_lobby.game_port, err);
      g_round.busy_logged = true;
    }
    return false;
  }
  g_round.port = g_lobby.game_port;
  g_round.busy_logged = false;
  return true;
}

void answer_datagrams(uint32_t now) {
  // The cap keeps a busy port from holding up the frame; the loop goes on with the next tick.
  for (int n = 0; n < DATAGRAMS_PER_FRAME; ++n) {
    // One byte more than the limit, so a datagram of 65 bytes arrives with a length that
    // reach_datagram_parse refuses.
    char data[REACH_DATAGRAM_MAX + 1];
    char from[65];
    int from_port = 0;
    int len = udp_endpoint_receive(g_round.sock, data, sizeof data, from, sizeof from, &from_port);
    if (len < 0) return;
    char token[REACH_TOKEN_SIZE];
    ReachDatagramKind kind = reach_datagram_parse(data, static_cast<size_t>(len), token);
    if (kind == REACH_DGRAM_PROBE) {
      char echo[REACH_DATAGRAM_MAX];
      int elen = reach_datagram_format(REACH_DGRAM_ECHO, token, echo, sizeof echo);
      // An echo is 28 bytes and a valid probe 29, so this holds for each parsed probe and keeps
      // the answer from outgrowing the question.
      if (elen > 0 && elen <= len) udp_endpoint_send(g_round.sock, from, from_port, echo, elen);
    } else if (kind == REACH_DGRAM_ECHO) {
      reach_echo_heard(token, now);
    }
  }
}

// Where this instance sends its probes for slot j: the address the lobby knows the
// player by, the host's as this client reaches it.
void target_address(int j, char* out, size_t size) {
  out[0] = '\0';
  const PlayerSlot& s = g_players.slots[j];
  // An empty result means "do not probe": free slots, players that have not greeted, and this
  // instance itself.
  if (!slot_is_player(s) || j == g_lobby.my_index || s.is_local) return;
  bool placeholder = !s.address[0] || std::strcmp(s.address, "self") == 0 ||
                     std::strcmp(s.address, "?") == 0;
  if (!placeholder) {
    text_copy(out, size, s.address);
  } else if (!g_lobby.hosting && std::strcmp(s.address, "self") == 0) {
    // A client that sees "self" as an address takes the far end of its host link, or the target it
    // last joined if that cannot be read. A "?" gives no address at all.
    if (!socket_peer_text(g_lobby.host_link, out, size)) text_copy(out, size, g_lobby.last_target);
  }
  strip_brackets(out);
}

void probe_everyone(uint32_t now) {
  for (int j = 0; j < MAX_PLAYERS; ++j) {
    char address[65];
    target_address(j, address, sizeof address);
    // Set even when the address is empty, so a slot that lost its player also loses its old target
    // and verdict. An unchanged address and port keep the verdict.
    reach_target_set(j, address, g_players.slots[j].game_port, now);
    if (!address[0]) continue;
    char token[REACH_TOKEN_SIZE];
    fresh_token(token);
    // The token is recorded before the probe is sent, because an echo counts only if its token is
    // stored with a target.
    reach_target_probe(j, token, now);
    char probe[REACH_DATAGRAM_MAX];
    int len = reach_datagram_format(REACH_DGRAM_PROBE, token, probe, sizeof probe);
    if (len > 0) udp_endpoint_send(g_round.sock, address, g_players.slots[j].game_port, probe, len);
  }
}

const char* name_of(int i) {
  const char* n = g_players.slots[i].name;
  return n[0] ? n : "peer";
}

// One chat line per unreachable pair, or one saying all pairs reach each other; names the
// players without the check. Empty while some verdict is still pending.
std::string summary_of(const ReachRow m[MAX_PLAYERS]) {
  std::string bad;
  std::string unknown;
  int ok = 0;
  char line[160];
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    if (!slot_is_player(g_players.slots[i])) continue;
    if (reach_unchecked(m, i)) {
      unknown += unknown.empty() ? "" : ", ";
      unknown += name_of(i);
    }
    for (int j = i + 1; j < MAX_PLAYERS; ++j) {
      if (!slot_is_player(g_players.slots[j])) continue;
      ReachPair p = reach_pair(m, i, j);
      // One pending pair holds back the whole summary, so the chat does not get a partial result
      // that changes moments later.
      if (p == REACH_PAIR_PENDING) return "";
      if (p == REACH_PAIR_OK) ++ok;
      if (p != REACH_PAIR_BAD) continue;
      std::snprintf(line, sizeof line, "-- reach: %s and %s cannot reach each other on UDP --\n",
                    name_of(i), name_of(j));
      bad += line;
    }
  }
  // No pair has a verdict, as when a player is alone or the others do not run the check, so there
  // is nothing to claim.
  if (bad.empty() && ok == 0) return "";
  // "Every pair" covers checked pairs only. With A and B reaching each other and C without the
  // check, ok is 1, bad is empty, and the next line names C.
  std::string text = bad.empty() ? "-- reach: every pair reaches each other on UDP --\n" : bad;
  if (!unknown.empty()) text += "-- reach: not checked (older launcher): " + unknown + " --\n";
  return text;
}

void log_summary(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // The text goes through "%s" because it contains player names, and a percent sign in one must
    // not be read as a format.
    chat_log_add("%s", text.substr(at, end - at).c_str());
    at = end + 1;
  }
}

void show_changes(uint32_t now) {
  ReachRow m[MAX_PLAYERS];
  reach_current_matrix(now, m);
  // Eight rows of 8 marks and 7 blanks make 71 characters, so the matrix fits with its terminator.
  char text[128];
  reach_matrix_format(m, text, sizeof text);
  if (g_round.shown != text) {
    g_round.shown = text;
    redraw_request();
  }
  std::string summary = summary_of(m);
  // An empty summary does not replace the stored one, so going from a result to pending and back
  // to the same result logs nothing twice.
  if (summary.empty() || summary == g_round.summary) return;
  g_round.summary = summary;
  log_summary(summary);
}

// Clients send only their own row; the host merges those rows with its own and sends the whole
// matrix back to each listening remote slot.
void run_round(uint32_t now) {
  probe_everyone(now);
  if (g_lobby.hosting) {
    ReachRow m[MAX_PLAYERS];
    reach_combine(g_lobby.my_index, now, m);
    char text[128];
    reach_matrix_format(m, text, sizeof text);
    for (int k = 0; k < MAX_PLAYERS; ++k) {
      if (host_slot_listening(k) && !g_players.slots[k].is_local) {
        host_sendf(k, "%s %s", REACH_MATRIX_WORD, text);
      }
    }
  } else {
    ReachRow own;
    reach_own_row(g_lobby.my_index, now, &own);
    client_sendf("%s %s", REACH_REPORT_WORD, own.marks);
  }
}
}  // namespace

void reach_tick() {
  if (!in_lobby()) {
    reach_stop();
    return;
  }
  if (g_lobby.game_running) {
    reach_release_port();
    return;
  }
  if (!open_port()) return;
  uint32_t now = clock_ms();
  // Datagrams are handled on each tick, not once per round, so others get their echoes promptly
  // and echoes already here count in the round below.
  answer_datagrams(now);
  // A round_at of 0 starts a round at once. The unsigned difference stays right when the clock
  // wraps: from 0xFFFFFF00 to 0x00000700 it is 2048, and a round is due.
  if (g_round.round_at != 0 && now - g_round.round_at < REACH_ROUND_MS) return;
  g_round.round_at = now;
  run_round(now);
  show_changes(now);
}

void reach_release_port() {
  if (g_round.sock == NET_NO_SOCKET) return;
  net_close(g_round.sock);
  g_round.sock = NET_NO_SOCKET;
  g_round.port = 0;
  g_round.round_at = 0;
  // Nobody answers probes while a game holds the ports: what was learned before says
  // nothing about the rounds after it.
  reach_state_reset();
}

void reach_stop() {
  if (g_round.sock == NET_NO_SOCKET && g_round.summary.empty()) return;
  // The socket must be closed before g_round is overwritten, or its handle would be lost. The
  // reset further down is still needed, since the release returns early when the port was already
  // closed.
  reach_release_port();
  g_round = ReachRound();
  reach_state_reset();
}

bool reach_host_line(int32_t k, const char* word, const char* arg) {
  if (std::strcmp(word, REACH_REPORT_WORD) != 0) return false;
  if (k < 0 || k >= MAX_PLAYERS || !g_players.slots[k].in_use) return true;
  ReachRow row;
  if (!reach_report_parse(arg, &row)) return true;
  g_reach.reports[k] = row;
  // Storing the link ties the report to this connection; once the slot holds another socket, the
  // report no longer counts.
  g_reach.report_link[k] = g_players.slots[k].sock;
  return true;
}

bool reach_client_line(const char* word, const char* arg) {
  if (std::strcmp(word, REACH_MATRIX_WORD) != 0) return false;
  // While this instance's game holds the port, the others see it as unreachable; that
  // says nothing about the rounds after the game.
  if (g_round.sock == NET_NO_SOCKET) return true;
  ReachRow m[MAX_PLAYERS];
  // Parsed into a local copy, so a malformed line leaves the last good matrix in place.
  if (!reach_matrix_parse(arg, m)) return true;
  std::memcpy(g_reach.matrix, m, sizeof m);
  g_reach.matrix_received = true;
  show_changes(clock_ms());
  return true;
}

// Has to run before reach_release_port, which resets the marks to '?' and would leave no failed
// pair to warn about. A single 'n' in either direction is enough for a warning.
void reach_warn_at_launch() {
  ReachRow m[MAX_PLAYERS];
  reach_current_matrix(clock_ms(), m);
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    for (int j = i + 1; j < MAX_PLAYERS; ++j) {
      if (!slot_is_player(g_players.slots[i]) || !slot_is_player(g_players.slots[j])) continue;
      if (reach_pair(m, i, j) != REACH_PAIR_BAD) continue;
      chat_log_add("!! %s and %s could not reach each other on UDP - the match may hang !!",
                   name_of(i), name_of(j));
    }
  }
}

void reach_matrix_now(ReachRow out[MAX_PLAYERS]) { reach_current_matrix(clock_ms(), out); }
