#pragma once
// Shared set-up of the lobby line fuzzers: a lobby in a known state whose links are
// socket pairs, the far ends drained after every input.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/settings.h"
#include "lobby/host_links.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace fuzz_lobby {
inline int g_far[MAX_PLAYERS + 1] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

inline std::string g_dir;

// The scratch folder goes when the fuzzer exits (after a finding it may stay; test.sh runs
// every harness with TMPDIR in a folder of its own and removes that).
inline void remove_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}

inline void settings_for_fuzzing() {
  if (g_dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/talvex-fuzz-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    g_dir = templ;
    std::atexit(remove_scratch);
  }
  const char* dir = g_dir.c_str();
  Settings& s = g_settings;
  text_copy(s.player_name, sizeof s.player_name, "HOST");
  std::snprintf(s.exe_path, sizeof s.exe_path, "%s/duke3d_w32.exe", dir);
  text_copy(s.maps_dir, sizeof s.maps_dir, dir);
  text_copy(s.room_password, sizeof s.room_password, "pw");
  s.room_password_on = 1;
  clock_set_fake(50000);
  setenv("TALVEX_UPNP", "0", 1);  // never ask a router from a fuzzer
}

// A connected pair; the near end is returned, the far end kept in g_far[slot].
inline int make_link(int slot) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) abort();
  int big = 1 << 22;
  setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  setsockopt(sv[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  g_far[slot] = sv[1];
  return sv[0];
}

inline void close_far_ends();

// Back to an empty lobby without lobby_shutdown's goodbye waits.
inline void reset_lobby() {
  for (int k = 0; k < MAX_PLAYERS; ++k) host_release_slot(k);
  table_init();
  if (g_lobby.host_link >= 0) net_close(g_lobby.host_link);
  g_lobby = LobbyState{};
  close_far_ends();
  settings_for_fuzzing();
}

inline void drain_far_ends() {
  char buf[65536];
  for (int& fd : g_far) {
    if (fd < 0) continue;
    while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
  }
}

inline void close_far_ends() {
  for (int& fd : g_far) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

// Calls handle(context, line) for every LF-separated line of the input (at most 200),
// after the first byte chose the context. The clock moves a little with every line.
template <typename Handler>
void feed_lines(const uint8_t* data, size_t size, int contexts, Handler handle) {
  if (size == 0) return;
  int context = data[0] % contexts;
  static char line[32768];
  size_t start = 1;
  for (int n = 0; n < 200 && start < size; ++n) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    size_t len = end - start < sizeof line - 1 ? end - start : sizeof line - 1;
    std::memcpy(line, data + start, len);
    line[len] = '\0';
    if (len && line[len - 1] == '\r') line[len - 1] = '\0';
    if (line[0]) handle(context, line);
    clock_advance_fake(static_cast<uint32_t>(line[0]) * 40u);
    drain_far_ends();
    start = end + 1;
  }
}
}  // namespace fuzz_lobby
