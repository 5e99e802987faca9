// Bookkeeping of the reachability check: tokens sent, echoes heard, reports combined.
#include "lobby/reach_state.h"

#include <cstring>

#include "platform/text_copy.h"

ReachState g_reach;

namespace {
// Report links start as "none", not as descriptor 0.
const bool g_reach_ready = [] {
  reach_state_reset();
  return true;
}();
}  // namespace

namespace {
// Players only: on the host, a connection that has not greeted yet is nobody to check.
bool occupied(int i) { return slot_is_player(g_players.slots[i]); }

char verdict(const ReachTarget& t, uint32_t now) {
  if (!t.address[0] || t.probing_since == 0) return '?';
  if (t.heard_at != 0 && now - t.heard_at <= REACH_VERDICT_MS) return 'y';
  return now - t.probing_since >= REACH_VERDICT_MS ? 'n' : '?';
}

bool report_valid(int k) {
  const PlayerSlot& s = g_players.slots[k];
  return occupied(k) && s.sock != NET_NO_SOCKET && g_reach.report_link[k] == s.sock;
}

// '?' while a client may still send its first report, 'u' once it had the time to.
char silent_mark(int k, uint32_t now) {
  const PlayerSlot& s = g_players.slots[k];
  if (g_reach.seen_link[k] != s.sock || g_reach.seen_at[k] == 0) {
    g_reach.seen_link[k] = s.sock;
    g_reach.seen_at[k] = now;
  }
  return now - g_reach.seen_at[k] >= REACH_VERDICT_MS ? 'u' : '?';
}
}  // namespace

void reach_state_reset() {
  std::memset(&g_reach, 0, sizeof g_reach);
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    g_reach.report_link[i] = NET_NO_SOCKET;
    g_reach.seen_link[i] = NET_NO_SOCKET;
    reach_row_unknown(&g_reach.reports[i]);
    reach_row_unknown(&g_reach.matrix[i]);
  }
}

void reach_target_set(int slot, const char* address, int32_t port, uint32_t now) {
  if (slot < 0 || slot >= MAX_PLAYERS) return;
  ReachTarget& t = g_reach.targets[slot];
  if (std::strcmp(t.address, address) == 0 && t.port == port) return;
  std::memset(&t, 0, sizeof t);
  text_copy(t.address, sizeof t.address, address);
  t.port = port;
  (void)now;
}

bool reach_target_probe(int slot, const char* token, uint32_t now) {
  if (slot < 0 || slot >= MAX_PLAYERS) return false;
  ReachTarget& t = g_reach.targets[slot];
  if (!t.address[0]) return false;
  std::memcpy(t.tokens[1], t.tokens[0], sizeof t.tokens[0]);
  text_copy(t.tokens[0], sizeof t.tokens[0], token);
  if (t.probing_since == 0) t.probing_since = now;
  return true;
}

bool reach_echo_heard(const char* token, uint32_t now) {
  if (!token[0]) return false;
  for (ReachTarget& t : g_reach.targets) {
    if (!t.address[0]) continue;
    if (std::strcmp(t.tokens[0], token) == 0 || std::strcmp(t.tokens[1], token) == 0) {
      t.heard_at = now;
      return true;
    }
  }
  return false;
}

void reach_own_row(int32_t me, uint32_t now, ReachRow* out) {
  for (int j = 0; j < MAX_PLAYERS; ++j) {
    out->marks[j] = j == me || !occupied(j) ? '-' : verdict(g_reach.targets[j], now);
  }
  out->marks[MAX_PLAYERS] = '\0';
}

void reach_combine(int32_t me, uint32_t now, ReachRow out[MAX_PLAYERS]) {
  char silent[MAX_PLAYERS];  // 0 for a player whose row is known
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    bool known = occupied(i) && (i == me || report_valid(i));
    silent[i] = known || !occupied(i) ? 0 : silent_mark(i, now);
    if (i == me) {
      reach_own_row(me, now, &out[i]);
    } else if (known) {
      out[i] = g_reach.reports[i];
    } else {
      reach_row_unknown(&out[i]);
    }
  }
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    for (int j = 0; j < MAX_PLAYERS; ++j) {
      char& mark = out[i].marks[j];
      if (!occupied(i) || !occupied(j)) {
        mark = '-';
      } else if (i == j) {
        mark = silent[i] ? silent[i] : '-';
      } else if (silent[i] == 'u' || silent[j] == 'u') {
        mark = 'u';
      } else if (silent[i] || silent[j]) {
        mark = '?';
      } else if (mark == 'u' || mark == '-') {
        mark = '?';  // a client cannot tell the host who runs the check
      }
    }
  }
}

void reach_current_matrix(uint32_t now, ReachRow out[MAX_PLAYERS]) {
  int32_t me = g_lobby.my_index;
  if (g_lobby.hosting) {
    reach_combine(me, now, out);
    return;
  }
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    out[i] = g_reach.matrix[i];
    for (int j = 0; j < MAX_PLAYERS; ++j) {
      if (!occupied(i) || !occupied(j)) out[i].marks[j] = '-';
    }
    // A host that sends no matrix (an older launcher) leaves the others unknown.
    if (!g_reach.matrix_received && i != me && occupied(i)) out[i].marks[i] = 'u';
  }
  if (me < 0 || me >= MAX_PLAYERS) return;
  // This client's own row comes from its own probes; what the host knows about who runs
  // the check stays.
  ReachRow own;
  reach_own_row(me, now, &own);
  for (int j = 0; j < MAX_PLAYERS; ++j) {
    if (j == me || out[me].marks[j] == 'u' || !occupied(j)) continue;
    out[me].marks[j] = own.marks[j];
  }
  out[me].marks[me] = '-';
}

bool reach_unchecked(const ReachRow m[MAX_PLAYERS], int i) { return m[i].marks[i] == 'u'; }

ReachPair reach_pair(const ReachRow m[MAX_PLAYERS], int i, int j) {
  if (reach_unchecked(m, i) || reach_unchecked(m, j)) return REACH_PAIR_UNKNOWN;
  char a = m[i].marks[j];
  char b = m[j].marks[i];
  if (a == 'n' || b == 'n') return REACH_PAIR_BAD;
  if (a == 'y' && b == 'y') return REACH_PAIR_OK;
  return REACH_PAIR_PENDING;
}
