// Receiving a map: MAPSTART opens a reception, MAPCHUNK lines fill it, MAPEND completes it.
// The bytes are written to an unfinished file beside the target; only a complete
// reception is renamed to the map's name, every other ending deletes it.
#include <cctype>
#include <cstring>

#include "app/message_log.h"
#include "app/redraw.h"
#include "lobby/base64.h"
#include "lobby/lobby_ops.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/file_store.h"
#include "platform/text_copy.h"

MapReceive g_map_receive = {};

namespace {

bool ends_with_map_extension(const char* name, size_t n) {
  const char* ext = name + n - 4;
  return ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'm' &&
         std::tolower(static_cast<unsigned char>(ext[2])) == 'a' &&
         std::tolower(static_cast<unsigned char>(ext[3])) == 'p';
}

// Why a MAPSTART is refused, logged with the line given; true when the name is fine.
bool acceptable_announcement(const char* name, long size) {
  if (!is_safe_map_name(name)) {
    chat_log_add("!! .MAP TRANSFER REJECTED: unsafe filename");
    return false;
  }
  if (size < 1 || size > MAP_MAX_BYTES) {
    chat_log_add("!! .MAP TRANSFER REJECTED: size %ld out of range", size);
    return false;
  }
  size_t n = std::strlen(name);
  if (n < 5) {
    chat_log_add("!! .MAP REJECTED: not a .map file");
    return false;
  }
  if (!ends_with_map_extension(name, n)) {
    chat_log_add("!! .MAP REJECTED: not a .map file (got %s)", name);
    return false;
  }
  if (std::memchr(name, '.', n - 4)) {
    chat_log_add("!! .MAP REJECTED: multiple dots in name");
    return false;
  }
  return true;
}

// Closes the unfinished file; false when its last bytes could not be written.
bool close_unfinished_file() {
  if (!g_map_receive.file) return true;
  bool ok = std::fclose(g_map_receive.file) == 0;
  g_map_receive.file = nullptr;
  return ok;
}

void abort_reception(const char* log_line) {
  chat_log_add("%s", log_line);
  map_rx_reset();
}

// Gives the finished file the map's name. False (logged) when closing or renaming failed.
bool store_complete_file(const char* target) {
  if (close_unfinished_file() && fs_rename_replace(g_map_receive.temp_path, target)) {
    g_map_receive.temp_path[0] = '\0';
    return true;
  }
  chat_log_add("!! .MAP TRANSFER ABORTED: disk write failed");
  return false;
}

void log_received(const char* target) {
  chat_log_add("%s", MAP_LOG_SEPARATOR);
  chat_log_add(">>> .MAP RECEIVED  |  %s  |  %ld bytes", g_map_receive.name,
               static_cast<long>(g_map_receive.received));
  chat_log_add(">>> SAVED TO: %s", target);
  chat_log_add("%s", MAP_LOG_SEPARATOR);
}

void host_select_received_map(const char* target) {
  text_copy(g_lobby.map_path, sizeof(g_lobby.map_path), target);
  text_copy(g_lobby.selected_map, sizeof(g_lobby.selected_map), g_map_receive.name);
  broadcast_map();
}

}  // namespace

void map_rx_reset() {
  close_unfinished_file();
  if (g_map_receive.temp_path[0] != '\0') fs_remove_file(g_map_receive.temp_path);
  g_map_receive = MapReceive{};
}

bool map_rx_active() { return g_map_receive.active != 0; }

int map_rx_percent() {
  if (!g_map_receive.active || g_map_receive.expected <= 0) return -1;
  return static_cast<int>(static_cast<int64_t>(g_map_receive.received) * 100 / g_map_receive.expected);
}

const char* map_rx_name() { return g_map_receive.active ? g_map_receive.name : ""; }

void map_rx_start(const char* arg) {
  char name[80];
  long size = 0;
  if (read_mapstart_fields(arg, name, &size) < 2) return;
  map_rx_reset();
  if (!acceptable_announcement(name, size)) return;

  char* target = g_map_receive.target_path;
  bool fits = map_target_path(name, target);
  FILE* file = fits ? fs_create_unique_file(target, g_map_receive.temp_path,
                                            sizeof(g_map_receive.temp_path))
                    : nullptr;
  if (!file) {
    chat_log_add("!! .MAP REJECTED: cannot open %s", target);
    g_map_receive = MapReceive{};
    return;
  }
  g_map_receive.file = file;
  g_map_receive.active = 1;
  text_copy(g_map_receive.name, sizeof(g_map_receive.name), name);
  g_map_receive.expected = static_cast<int32_t>(size);
  g_map_receive.received = 0;
  chat_log_add("-- receiving .map file: %s (%ld bytes) --", name, size);
}

void map_rx_chunk(const char* arg) {
  if (!g_map_receive.active || !g_map_receive.file) return;
  unsigned char bytes[MAP_CHUNK_DECODED_MAX];
  int n = base64_decode(arg, std::strlen(arg), bytes, sizeof(bytes));
  if (n <= 0) {
    abort_reception("!! .MAP TRANSFER ABORTED: bad chunk");
    return;
  }
  if (static_cast<long>(g_map_receive.received) + n > g_map_receive.expected) {
    abort_reception("!! .MAP TRANSFER ABORTED: overflow");
    return;
  }
  if (std::fwrite(bytes, 1, static_cast<size_t>(n), g_map_receive.file) != static_cast<size_t>(n)) {
    abort_reception("!! .MAP TRANSFER ABORTED: disk write failed");
    return;
  }
  int before = map_rx_percent();
  g_map_receive.received += n;
  if (map_rx_percent() != before) redraw_request();
}

int map_rx_end() {
  if (!g_map_receive.active) return 0;
  int stored = 0;
  if (g_map_receive.received == g_map_receive.expected) {
    const char* target = g_map_receive.target_path;
    if (store_complete_file(target)) {
      stored = 1;
      log_received(target);
      if (g_lobby.hosting) host_select_received_map(target);
    }
  } else {
    chat_log_add("!! .MAP TRUNCATED: got %ld of %ld bytes", static_cast<long>(g_map_receive.received),
                 static_cast<long>(g_map_receive.expected));
  }
  map_rx_reset();
  return stored;
}

void map_rx_abort(const char* arg) {
  chat_log_add("!! .MAP TRANSFER ABORTED BY SENDER: %s", arg[0] ? arg : "unknown");
  map_rx_reset();
}
