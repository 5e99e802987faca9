/*
 * Runs a lobby inside the test process and lets tests talk to it over loopback sockets. Setup
 * wipes the global lobby, application, player, settings and chat log state, so that one test
 * leaves none of it to the next. The lobby is polled from frame() on the test's own thread, so the
 * helpers that wait for a peer's line alternate frames with reads; a plain blocking read would
 * stop the host that has to answer. Chat lines reach the log queries through an observer that
 * copies them into g_logged.
 */
#include "lobby/lobby_harness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/sleep.h"

#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/clock.h"
#include "platform/text_copy.h"
#include "support/launcher_process.h"

namespace {
std::vector<std::string> g_logged;  // every chat_log line since SetUp, beyond the 128 rows

void record_line(const MessageLog* log, const char* text) {
  if (log == &chat_log) g_logged.push_back(text);
}

// Shutdown comes first, while g_lobby still holds the listener handles; assigning a fresh
// LobbyState before it would lose them.
void reset_lobby_state() {
  lobby_shutdown();
  table_init();
  g_lobby = LobbyState{};
  g_app = AppState{};
  log_clear(&chat_log);
  Settings& s = g_settings;
  s = Settings{};
  text_copy(s.player_name, sizeof s.player_name, "HOSTY");
  text_copy(s.exe_path, sizeof s.exe_path, "duke3d_w32.exe");
  // start_host overwrites this with a free port for each attempt.
  text_copy(s.host_lobby_port, sizeof s.host_lobby_port, "23514");
  text_copy(s.game_port, sizeof s.game_port, "23513");
  text_copy(s.join_lobby_port, sizeof s.join_lobby_port, "23514");
  s.join_family = 4;
}
}  // namespace

void LobbyHarness::SetUp() {
  // Address discovery must not reach outside this machine.
  for (const char* v : {"TALVEX_PUBLIC_IP_V4", "TALVEX_PUBLIC_IP_V6", "TALVEX_RESOLVER_V4",
                        "TALVEX_RESOLVER_V6"}) {
    setenv(v, "", 1);
  }
  // The observer outlives a single test, so it is registered once per process; a second
  // registration would record each line twice and break the exact counts of log_count.
  static bool observing = false;
  if (!observing) log_add_observer(record_line);
  observing = true;
  reset_lobby_state();
  // Cleared after the reset, so that anything the shutdown logs is not counted for the new test.
  g_logged.clear();
  maps_dir = make_temp_dir("maps");
  text_copy(g_settings.maps_dir, sizeof g_settings.maps_dir, maps_dir.c_str());
  // The launch writes its peer list beside the executable: keep it in the temp folder.
  std::snprintf(g_settings.exe_path, sizeof g_settings.exe_path, "%s/duke3d_w32.exe",
                maps_dir.c_str());
  clock_set_fake(100000);
}

void LobbyHarness::TearDown() {
  reset_lobby_state();
  clock_use_real();
  std::string cmd = "rm -rf '" + maps_dir + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
}

int LobbyHarness::start_host(const char* password) {
  if (password) {
    g_settings.room_password_on = 1;
    text_copy(g_settings.room_password, sizeof g_settings.room_password, password);
  }
  // The free port is only free when asked: another process may take it, on either family,
  // before the host binds it. The tests reach the host on both, so try again on a fresh
  // port until both listeners are open.
  int port = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Gives up whatever the last attempt opened, perhaps one family of the two, before moving to
    // another port.
    if (attempt > 0) lobby_shutdown();
    port = free_tcp_port();
    std::snprintf(g_settings.host_lobby_port, sizeof g_settings.host_lobby_port, "%d", port);
    g_lobby.hosting = 1;
    host_start();
    if (g_lobby.listening_v4 && g_lobby.listening_v6) break;
  }
  // The public-address fetch answers from a worker (at once, with the services off); let
  // it land before any peer joins so that tests see a settled table.
  for (int i = 0; i < 30000 && public_address_lookup_pending(); ++i) {
    lobby_poll();
    if (public_address_lookup_pending()) platform_sleep_ms(1);
  }
  // After five attempts this looks at listen_primary alone, so a non-zero port does not by itself
  // prove that both families are listening.
  return g_lobby.listen_primary >= 0 ? port : 0;
}

void LobbyHarness::frame(bool with_ping_round) {
  lobby_poll();
  args_sync_tick();
  if (with_ping_round) ping_round();
}

bool LobbyHarness::expect_line(LinePeer& peer, const std::string& prefix, std::string* line,
                               int frames) {
  std::string l;
  for (int i = 0; i < frames; ++i) {
    frame();
    // The first frame takes just what has already arrived; later ones wait briefly. Lines behind
    // the match stay unread for the next call.
    while (peer.read_line(&l, i == 0 ? 0 : 2)) {
      if (l.compare(0, prefix.size(), prefix) == 0) {
        if (line) *line = l;
        return true;
      }
    }
  }
  return false;
}

// Runs all its frames without stopping early, which suits tests that a line does not come.
std::vector<std::string> LobbyHarness::collect(LinePeer& peer, int frames) {
  std::vector<std::string> lines;
  std::string l;
  for (int i = 0; i < frames; ++i) {
    frame();
    while (peer.read_line(&l, 2)) lines.push_back(l);
  }
  return lines;
}

LinePeer LobbyHarness::join(int port, const std::string& name, const std::string& exe) {
  LinePeer peer;
  EXPECT_TRUE(peer.connect("127.0.0.1", port));
  // The connection completes in the kernel's backlog; this frame gives the host a chance to accept
  // it before the greeting is sent.
  frame();
  peer.send_line("HELLO DUKE3DLOBBY/2 " + name + " 23513 - " + exe);
  EXPECT_TRUE(expect_line(peer, "WELCOME")) << name;
  return peer;
}

bool LobbyHarness::log_has(const std::string& needle) const { return log_count(needle) > 0; }

int LobbyHarness::log_count(const std::string& needle) const {
  int n = 0;
  // Counts lines, not occurrences: a line holding the needle twice adds one.
  for (const std::string& line : g_logged) n += line.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

std::string table_text() {
  std::string out;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    const PlayerSlot& s = g_players.slots[k];
    out += std::to_string(k) + ":";
    out += s.in_use ? std::string(s.name) + "/" + s.address + "/" + std::to_string(s.ready) : "-";
    out += "\n";
  }
  return out;
}

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines) n += l.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
  return n;
}

LinePeer connect_from(const std::string& source, int port) {
  bool v6 = source.find(':') != std::string::npos;
  // Zeroed, so the source port is 0 and the system picks a free one at bind.
  sockaddr_storage from{}, to{};
  socklen_t len = 0;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&from);
    auto* b = reinterpret_cast<sockaddr_in6*>(&to);
    a->sin6_family = b->sin6_family = AF_INET6;
    inet_pton(AF_INET6, source.c_str(), &a->sin6_addr);
    inet_pton(AF_INET6, "::1", &b->sin6_addr);
    b->sin6_port = htons(static_cast<uint16_t>(port));
    len = sizeof(sockaddr_in6);
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&from);
    auto* b = reinterpret_cast<sockaddr_in*>(&to);
    a->sin_family = b->sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &a->sin_addr);
    inet_pton(AF_INET, "127.0.0.1", &b->sin_addr);
    b->sin_port = htons(static_cast<uint16_t>(port));
    len = sizeof(sockaddr_in);
  }
  int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  // The bind must precede the connect, because it fixes the source address the host will see.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), len) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), len) != 0) {
    ADD_FAILURE() << "cannot connect from " << source;
    if (fd >= 0) close(fd);
    return LinePeer();
  }
  return LinePeer(fd);
}
