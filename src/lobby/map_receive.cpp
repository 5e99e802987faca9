// Receiving a map: MAPSTART opens a reception, MAPCHUNK lines fill it, MAPEND completes it.
// The bytes are written to an unfinished file beside the target; only a complete
// reception gets a map name (never one that holds other content), every other ending
// deletes it.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "app/message_log.h"
#include "app/redraw.h"
#include "lobby/base64.h"
#include "lobby/lobby_ops.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "platform/file_store.h"
#include "platform/files.h"
#include "platform/text_copy.h"

MapReceive g_map_receive = {};

namespace {

struct StoredMap {
  char path[MAP_PATH_SIZE];
  char name[MAP_NAME_MAX + 1];
  char announced[MAP_NAME_MAX + 1];
};
StoredMap g_stored = {};
long long g_received_bytes = 0;  // stored from peers in this run, in whole disk blocks
int g_received_files = 0;        // maps stored from peers in this run

// What a stored file of size bytes takes on disk: whole blocks, at least one. Counting
// content bytes alone let thousands of one-byte maps through a quota of megabytes.
long long disk_charge(long size) {
  long long blocks = (static_cast<long long>(size) + MAP_DISK_BLOCK - 1) / MAP_DISK_BLOCK;
  return (blocks > 0 ? blocks : 1) * MAP_DISK_BLOCK;
}

// True when the file at path holds exactly size bytes with that digest.
bool file_has_content(const char* path, long size, const unsigned char digest[SHA1_DIGEST_BYTES]) {
  FILE* f = file_open(path, "rb");
  if (!f) return false;
  Sha1Context ctx;
  sha1_init(&ctx);
  unsigned char buf[8192];
  long total = 0;
  size_t n = 0;
  while (total <= size && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    sha1_update(&ctx, buf, n);
    total += static_cast<long>(n);
  }
  std::fclose(f);
  unsigned char got[SHA1_DIGEST_BYTES];
  sha1_final(&ctx, got);
  return total == size && std::memcmp(got, digest, SHA1_DIGEST_BYTES) == 0;
}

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
  if (g_received_files >= MAP_FILES_PER_RUN) {
    chat_log_add("!! .MAP REJECTED: maps received in this run reached the limit of %d files",
                 MAP_FILES_PER_RUN);
    return false;
  }
  if (g_received_bytes + disk_charge(size) > map_quota_bytes()) {
    chat_log_add("!! .MAP REJECTED: maps received in this run reached the limit of %lld MiB "
                 "(TALVEX_MAP_QUOTA_MB)",
                 map_quota_bytes() >> 20);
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

enum StoreResult { STORE_FAILED, STORED_NEW, ALREADY_HERE };

// Places the finished file at path unless that name is taken: STORED_NEW when it went
// there, ALREADY_HERE when path already holds the same content (the finished file goes),
// STORE_FAILED (logged) when path holds other content or the rename failed.
StoreResult store_at(const char* path, const unsigned char digest[SHA1_DIGEST_BYTES]) {
  const char* temp = g_map_receive.temp_path;
  if (fs_rename_no_replace(temp, path)) {
    g_map_receive.temp_path[0] = '\0';
    return STORED_NEW;
  }
  if (file_exists(path) && file_has_content(path, g_map_receive.expected, digest)) return ALREADY_HERE;
  return STORE_FAILED;
}

// Gives the finished file a map name without ever replacing a file: its own name, else
// its stored form beside it. Records where it is in g_stored. False (logged) on failure.
bool store_complete_file() {
  if (!close_unfinished_file()) {
    chat_log_add("!! .MAP TRANSFER ABORTED: disk write failed");
    return false;
  }
  unsigned char digest[SHA1_DIGEST_BYTES];
  sha1_final(&g_map_receive.digest, digest);
  char name[MAP_NAME_MAX + 1];
  text_copy(name, sizeof name, g_map_receive.name);
  char path[MAP_PATH_SIZE];
  text_copy(path, sizeof path, g_map_receive.target_path);
  StoreResult r = store_at(path, digest);
  if (r == STORE_FAILED && file_exists(path)) {
    map_stored_name(g_map_receive.name, digest, name);
    if (!map_target_path(name, path)) {
      chat_log_add("!! .MAP TRANSFER ABORTED: path too long for %s", name);
      return false;
    }
    chat_log_add("-- %s here holds another map: keeping the received one as %s --",
                 g_map_receive.name, name);
    r = store_at(path, digest);
  }
  if (r == STORE_FAILED) {
    chat_log_add("!! .MAP TRANSFER ABORTED: cannot store %s", name);
    return false;
  }
  if (r == STORED_NEW) {
    g_received_bytes += disk_charge(g_map_receive.expected);
    ++g_received_files;
  }
  if (r == ALREADY_HERE) chat_log_add("-- %s is already here with the same content --", name);
  text_copy(g_stored.path, sizeof g_stored.path, path);
  text_copy(g_stored.name, sizeof g_stored.name, name);
  text_copy(g_stored.announced, sizeof g_stored.announced, g_map_receive.name);
  return true;
}

void log_received() {
  chat_log_add("%s", MAP_LOG_SEPARATOR);
  chat_log_add(">>> .MAP RECEIVED  |  %s  |  %ld bytes", g_map_receive.name,
               static_cast<long>(g_map_receive.received));
  chat_log_add(">>> SAVED TO: %s", g_stored.path);
  chat_log_add("%s", MAP_LOG_SEPARATOR);
}

void host_select_received_map() {
  text_copy(g_lobby.map_path, sizeof(g_lobby.map_path), g_stored.path);
  text_copy(g_lobby.selected_map, sizeof(g_lobby.selected_map), g_stored.name);
  broadcast_map();
}

long long quota_from_environment() {
  const char* text = std::getenv("TALVEX_MAP_QUOTA_MB");
  if (!text || !*text) return MAP_QUOTA_DEFAULT_MB;
  char* end = nullptr;
  long long mb = std::strtoll(text, &end, 10);
  if (*end != '\0' || mb < 0 || mb > (1LL << 30)) return MAP_QUOTA_DEFAULT_MB;
  return mb;
}

}  // namespace

long long map_quota_bytes() { return quota_from_environment() << 20; }

long long map_received_bytes() { return g_received_bytes; }

int map_received_files() { return g_received_files; }

const char* map_rx_stored_path() { return g_stored.path; }
const char* map_rx_stored_name() { return g_stored.name; }
const char* map_rx_announced_name() { return g_stored.announced; }

bool map_rx_expire() {
  if (!g_map_receive.active) return false;
  uint32_t now = clock_ms();
  uint32_t age = now - g_map_receive.started_at;
  if (now - g_map_receive.progress_at >= MAP_RX_STALL_MS) {
    chat_log_add("!! .MAP TRANSFER ABORTED: nothing received for %u s (%s)", MAP_RX_STALL_MS / 1000,
                 g_map_receive.name);
  } else if (age > MAP_RX_GRACE_MS &&
             static_cast<uint64_t>(g_map_receive.received) * 1000 <
                 static_cast<uint64_t>(age - MAP_RX_GRACE_MS) * MAP_RX_MIN_BYTES_PER_S) {
    chat_log_add("!! .MAP TRANSFER ABORTED: too slow, %ld of %ld bytes in %u s (%s)",
                 static_cast<long>(g_map_receive.received), static_cast<long>(g_map_receive.expected),
                 age / 1000, g_map_receive.name);
  } else {
    return false;
  }
  map_rx_reset();
  return true;
}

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
  sha1_init(&g_map_receive.digest);
  g_map_receive.progress_at = clock_ms();
  g_map_receive.started_at = g_map_receive.progress_at;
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
  sha1_update(&g_map_receive.digest, bytes, static_cast<size_t>(n));
  g_map_receive.progress_at = clock_ms();
  int before = map_rx_percent();
  g_map_receive.received += n;
  if (map_rx_percent() != before) redraw_request();
}

int map_rx_end() {
  if (!g_map_receive.active) return 0;
  int stored = 0;
  if (g_map_receive.received == g_map_receive.expected) {
    if (store_complete_file()) {
      stored = 1;
      log_received();
      if (g_lobby.hosting) host_select_received_map();
    }
  } else {
    chat_log_add("!! .MAP TRUNCATED: got %ld of %ld bytes", static_cast<long>(g_map_receive.received),
                 static_cast<long>(g_map_receive.expected));
  }
  map_rx_reset();
  return stored;
}

void map_rx_abort(const char* arg) {
  // One that ends nothing says nothing: a flood of them must not fill the log.
  if (!g_map_receive.active) return;
  chat_log_add("!! .MAP TRANSFER ABORTED BY SENDER: %s", arg[0] ? arg : "unknown");
  map_rx_reset();
}
