// The players' fingerprints in the lobby: the own files hashed on a worker, the reports
// exchanged through the host, and the marks they give the rows.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/redraw.h"
#include "app/settings.h"
#include "launch/launch_ops.h"
#include "lobby/fingerprint.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/fingerprint_rows.h"
#include "lobby/fingerprint_wire.h"
#include "lobby/host_links.h"
#include "lobby/link_out.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "net/worker_task.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text_copy.h"

FingerprintRow g_fp_rows[MAX_PLAYERS];

namespace {
// The own files are looked at again this often (the cache makes an unchanged file cheap).
constexpr uint32_t RECHECK_MS = 2000;
// A player's report is acted on at most once per this; a client sends no faster than a
// little more, so that its honest reports all pass.
constexpr uint32_t REPORT_ACT_MS = 1000;
constexpr uint32_t REPORT_SEND_MS = 1500;

struct OwnPaths {
  std::string exe, grp, map;
  bool operator==(const OwnPaths& o) const { return exe == o.exe && grp == o.grp && map == o.map; }
};

WorkerTask<GameFingerprints> g_worker;
OwnPaths g_hashing;       // the paths the running job hashes
OwnPaths g_hashed;        // the paths of the last result
uint32_t g_started_at = 0;
bool g_own_known = false;
bool g_own_current = false;  // g_own is of the paths in effect now
GameFingerprints g_own{};
// Client: what was last reported, on which link, when.
bool g_reported = false;
GameFingerprints g_reported_fp{};
net_socket g_reported_link = NET_NO_SOCKET;
uint32_t g_reported_at = 0;
std::string g_warned;  // the differences the last held start warned about

OwnPaths current_paths() {
  OwnPaths p;
  p.exe = g_settings.exe_path;
  char workdir[260];
  game_workdir(g_settings.exe_path, workdir, sizeof workdir);
  p.grp = workdir[0] ? std::string(workdir) + "/DUKE3D.GRP" : std::string("DUKE3D.GRP");
  const char* map = g_lobby.selected_map;
  if (!map[0]) return p;
  char path[260];
  if (g_lobby.hosting && g_lobby.map_path[0] && file_exists(g_lobby.map_path)) {
    p.map = g_lobby.map_path;
  } else if (is_safe_map_name(map) && map_target_path(map, path) && file_exists(path)) {
    p.map = path;
  } else if (workdir[0]) {
    p.map = std::string(workdir) + "/" + map;
  } else {
    p.map = map;
  }
  return p;
}

void start_hashing(const OwnPaths& paths) {
  g_hashing = paths;
  g_started_at = clock_ms();
  g_worker.start([paths]() {
    GameFingerprints fp;
    fp.exe = fingerprint_file(paths.exe.c_str());
    fp.grp = fingerprint_file(paths.grp.c_str());
    fp.map = paths.map.empty() ? FileFingerprint{FP_MISSING, 0, ""} : fingerprint_file(paths.map.c_str());
    return fp;
  });
}

void store_row(int k, const GameFingerprints& fp) {
  FingerprintRow& row = g_fp_rows[k];
  row.known = true;
  row.fp = fp;
  text_copy(row.name, sizeof row.name, g_players.slots[k].name);
  redraw_request();
}

void send_row(int to, int k) {
  char arg[FINGERPRINT_ARG_SIZE];
  fingerprint_format(k, g_fp_rows[k].fp, arg, sizeof arg);
  if (to < 0) {
    host_send_all("%s %s", FINGERPRINT_WORD, arg);
  } else {
    host_sendf(to, "%s %s", FINGERPRINT_WORD, arg);
  }
}

// A new result: the own row takes it; the host tells everyone.
void own_changed() {
  int me = g_lobby.my_index;
  if (me < 0 || me >= MAX_PLAYERS) return;
  store_row(me, g_own);
  if (g_lobby.hosting) send_row(-1, me);
}

void collect_and_restart() {
  GameFingerprints result;
  if (g_worker.take(&result)) {
    g_hashed = g_hashing;
    bool changed = !g_own_known || !game_fingerprints_equal(result, g_own);
    g_own = result;
    g_own_known = true;
    if (changed) own_changed();
  }
  OwnPaths paths = current_paths();
  bool stale = !(paths == g_hashed) || !g_own_known;
  g_own_current = !stale;
  if (g_worker.running()) return;
  if (stale || clock_ms() - g_started_at >= RECHECK_MS) start_hashing(paths);
}

void client_report() {
  int me = g_lobby.my_index;
  if (!g_own_current || me < 0 || me >= MAX_PLAYERS || g_lobby.host_link == NET_NO_SOCKET) return;
  // The host sends the selected map before the table: with the own row in, a report
  // hashed now tells of the map this lobby plays, not of none.
  if (!g_players.slots[me].in_use || !g_players.slots[me].is_local) return;
  if (!g_fp_rows[me].known) store_row(me, g_own);
  bool same = g_reported && g_reported_link == g_lobby.host_link &&
              game_fingerprints_equal(g_reported_fp, g_own);
  if (same) return;
  uint32_t now = clock_ms();
  if (g_reported && g_reported_link == g_lobby.host_link && now - g_reported_at < REPORT_SEND_MS) return;
  char arg[FINGERPRINT_ARG_SIZE];
  fingerprint_format(me, g_own, arg, sizeof arg);
  client_sendf("%s %s", FINGERPRINT_WORD, arg);
  g_reported = true;
  g_reported_fp = g_own;
  g_reported_link = g_lobby.host_link;
  g_reported_at = now;
}

// Who differs in what, one line per player; names gets the players' names.
std::string differences_now(std::string* names) {
  std::string differences;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    char mark[FINGERPRINT_MARK_SIZE];
    fingerprint_row_mark(k, mark, sizeof mark);
    if (std::strncmp(mark, "(!)", 3) != 0) continue;
    if (names) *names += std::string(names->empty() ? "" : ", ") + g_players.slots[k].name;
    differences += std::to_string(k) + " " + g_players.slots[k].name + " " + mark + "\n";
  }
  return differences;
}

bool report_due(const FingerprintRow& row, uint32_t now) {
  return row.acted_at == 0 || now - row.acted_at >= REPORT_ACT_MS;
}

void act_on_report(int k, const GameFingerprints& fp) {
  FingerprintRow& row = g_fp_rows[k];
  row.acted_at = clock_ms();
  if (row.acted_at == 0) row.acted_at = 1;  // 0 means "never"
  row.pending = false;
  if (fingerprint_row_known(k) && game_fingerprints_equal(fp, row.fp)) return;
  store_row(k, fp);
  send_row(-1, k);
}

// Host: a report held back by the interval is the player's newest; a client says it
// only once, so it is acted on as soon as the interval allows.
void act_on_pending_reports() {
  uint32_t now = clock_ms();
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    FingerprintRow& row = g_fp_rows[k];
    if (!row.pending || !report_due(row, now)) continue;
    if (host_slot_listening(k)) {
      act_on_report(k, row.pending_fp);
    } else {
      row.pending = false;
    }
  }
}

// Host: a player who greeted since learns every report already in.
void host_tell_new_players() {
  for (int to = 0; to < MAX_PLAYERS; ++to) {
    const PlayerSlot& s = g_players.slots[to];
    FingerprintRow& row = g_fp_rows[to];
    if (!slot_is_player(s) || s.is_local || !host_slot_listening(to)) continue;
    if (row.told && std::strcmp(row.told_name, s.name) == 0) continue;
    row.told = true;
    text_copy(row.told_name, sizeof row.told_name, s.name);
    for (int k = 0; k < MAX_PLAYERS; ++k) {
      if (fingerprint_row_known(k)) send_row(to, k);
    }
  }
}
}  // namespace

bool fingerprint_row_known(int k) {
  if (k < 0 || k >= MAX_PLAYERS) return false;
  FingerprintRow& row = g_fp_rows[k];
  const PlayerSlot& s = g_players.slots[k];
  if (!row.known || !slot_is_player(s)) return false;
  // On a client the report may come before the row it belongs to.
  if (!row.name[0]) text_copy(row.name, sizeof row.name, s.name);
  if (std::strcmp(row.name, s.name) == 0) return true;
  row = FingerprintRow{};
  return false;
}

int fingerprint_host_row() {
  if (g_lobby.hosting) return g_lobby.my_index;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    const PlayerSlot& s = g_players.slots[k];
    if (s.in_use && !s.is_local && std::strcmp(s.address, "self") == 0) return k;
  }
  return -1;
}

void fingerprint_tick() {
  if (!g_lobby.hosting && g_lobby.host_link == NET_NO_SOCKET) return;
  collect_and_restart();
  if (g_lobby.hosting) {
    if (g_own_known && !fingerprint_row_known(g_lobby.my_index)) own_changed();
    act_on_pending_reports();
    // Differences that went away and came back are new again.
    if (!g_warned.empty() && differences_now(nullptr) != g_warned) g_warned.clear();
    host_tell_new_players();
    fingerprint_send_missing_maps();
  } else {
    client_report();
  }
  fingerprint_log_changes();
}

void fingerprint_host_line(int k, const char* arg) {
  if (k < 0 || k >= MAX_PLAYERS || k == g_lobby.my_index) return;
  FingerprintRow& row = g_fp_rows[k];
  int claimed = -1;
  GameFingerprints fp;
  if (!fingerprint_parse(arg, &claimed, &fp)) return;
  if (report_due(row, clock_ms())) {
    act_on_report(k, fp);
    return;
  }
  // Too soon after the last one: kept, and a newer one replaces it.
  row.pending = true;
  row.pending_fp = fp;
}

void fingerprint_slot_freed(int k) {
  if (k < 0 || k >= MAX_PLAYERS) return;
  g_fp_rows[k] = FingerprintRow{};
  redraw_request();
}

void fingerprint_map_streamed(int k, const char* path) {
  if (k < 0 || k >= MAX_PLAYERS || !g_lobby.hosting) return;
  text_copy(g_fp_rows[k].map_streamed, sizeof g_fp_rows[k].map_streamed, path);
}

void fingerprint_client_line(const char* arg) {
  int k = -1;
  GameFingerprints fp;
  if (!fingerprint_parse(arg, &k, &fp) || k < 0 || k == g_lobby.my_index) return;
  FingerprintRow& row = g_fp_rows[k];
  // Kept by slot: the name is taken from the row now or, if it is not there yet, later.
  char name[24];
  text_copy(name, sizeof name, g_players.slots[k].in_use ? g_players.slots[k].name : "");
  if (row.known && row.name[0] && name[0] && std::strcmp(row.name, name) != 0) row = FingerprintRow{};
  row.known = true;
  row.fp = fp;
  text_copy(row.name, sizeof row.name, name);
  redraw_request();
}

void fingerprint_reset() {
  g_worker.abandon();
  for (FingerprintRow& row : g_fp_rows) row = FingerprintRow{};
  g_own_known = false;
  g_own_current = false;
  g_hashed = OwnPaths{};
  g_reported = false;
  g_reported_link = NET_NO_SOCKET;
  g_warned.clear();
}

bool fingerprint_busy() { return g_worker.running(); }

bool fingerprint_own_known() { return g_own_known; }

bool fingerprint_own_current() { return g_own_current; }

const GameFingerprints& fingerprint_own() { return g_own; }

bool fingerprint_hold_launch() {
  std::string names;
  std::string differences = differences_now(&names);
  if (differences.empty() || differences == g_warned) {
    // This start goes ahead: the next one is warned about again.
    g_warned.clear();
    return false;
  }
  g_warned = differences;
  // A console host starts the match with "go", not with the window's PLAY.
  bool console = g_app.console_attached != 0;
  chat_log_add("!! NOT THE SAME FILES: %s - %s again to start anyway !!", names.c_str(),
               console ? "type go" : "press PLAY");
  return true;
}
