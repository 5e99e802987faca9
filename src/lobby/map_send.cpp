// Sending a map file as MAPSTART, MAPCHUNK lines of Base64 and MAPEND. The whole file
// goes out within one call; the frame loop waits meanwhile.
#include <cstdio>
#include <cstring>

#include "app/message_log.h"
#include "lobby/base64.h"
#include "lobby/lobby_ops.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "net/socket_io.h"
#include "platform/text_copy.h"

namespace {

// The file's size in bytes, -1 when it cannot be measured. Leaves the file at its start.
long file_size(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file);
  std::rewind(file);
  return size;
}

constexpr char kChunkPrefix[] = "MAPCHUNK ";
// Prefix, Base64 text and line feed (the encoder puts its terminator where the feed goes).
constexpr size_t kChunkLineMax = sizeof(kChunkPrefix) - 1 + base64_encoded_length(MAP_CHUNK_BYTES) + 1;
constexpr int kChunkLinesPerSend = 32;

// Writes one MAPCHUNK line (with its line feed) for the bytes at out; returns its length.
size_t write_chunk_line(char* out, const unsigned char* bytes, size_t n) {
  size_t prefix = sizeof(kChunkPrefix) - 1;
  std::memcpy(out, kChunkPrefix, prefix);
  int text = base64_encode(bytes, n, out + prefix, kChunkLineMax - prefix);
  out[prefix + static_cast<size_t>(text)] = '\n';
  return prefix + static_cast<size_t>(text) + 1;
}

// MAPSTART, the chunks of exactly the announced size, MAPEND. The chunk lines go out in
// batches, so a 4 MiB map costs hundreds of sends rather than ten thousand; the lines on
// the wire are the same. On a failed send, or a file that no longer holds the announced
// bytes, MAPABORT follows and the result is false.
bool send_map_lines(net_socket sock, FILE* file, const char* name, long size) {
  if (net_sendf(sock, "MAPSTART %s %ld", name, size) != 0) return false;
  char batch[kChunkLineMax * kChunkLinesPerSend];
  unsigned char piece[MAP_CHUNK_BYTES];
  long sent = 0;
  bool failed = false;
  while (sent < size && !failed) {
    size_t used = 0;
    long batched = 0;
    for (int i = 0; i < kChunkLinesPerSend && sent + batched < size; ++i) {
      long left = size - sent - batched;
      size_t want = static_cast<size_t>(left < MAP_CHUNK_BYTES ? left : MAP_CHUNK_BYTES);
      size_t got = std::fread(piece, 1, want, file);
      if (got == 0) break;
      used += write_chunk_line(batch + used, piece, got);
      batched += static_cast<long>(got);
    }
    failed = batched == 0 || net_send_all(sock, batch, static_cast<int>(used)) != 0;
    if (!failed) sent += batched;
  }
  if (sent != size) {
    net_sendf(sock, "MAPABORT %s", MAPABORT_SEND_FAILED);
    return false;
  }
  return net_sendf(sock, "MAPEND") == 0;
}

bool is_remote_peer(const PlayerSlot& s) {
  return s.in_use && !s.is_local && s.authed && s.sock != NET_NO_SOCKET;
}

const char* plural(int n) { return n == 1 ? "" : "s"; }

void log_send_summary(const char* file_name, long size, int peers) {
  chat_log_add("%s", MAP_LOG_SEPARATOR);
  if (size <= 0) {
    chat_log_add(">>> SEND .MAP  |  %s  |  %d peer%s", file_name, peers, plural(peers));
  } else if (size < 1048576) {
    chat_log_add(">>> SEND .MAP  |  %s  |  %ld KB  |  %d peer%s", file_name, (size + 1023) / 1024,
                 peers, plural(peers));
  } else {
    chat_log_add(">>> SEND .MAP  |  %s  |  %.1f MB  |  %d peer%s", file_name,
                 static_cast<double>(size) / 1048576.0, peers, plural(peers));
  }
  chat_log_add("%s", MAP_LOG_SEPARATOR);
}

void log_send_result(int served, int peers) {
  chat_log_add("%s", MAP_LOG_SEPARATOR);
  if (served == peers) {
    chat_log_add(">>> .MAP DONE — sent to %d/%d peer%s OK", served, peers, plural(peers));
  } else {
    chat_log_add(">>> .MAP PARTIAL — only %d/%d peer%s got it", served, peers, plural(peers));
  }
  chat_log_add("%s", MAP_LOG_SEPARATOR);
}

long size_of_path(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return 0;
  long size = file_size(file);
  std::fclose(file);
  return size < 0 ? 0 : size;
}

}  // namespace

bool map_send_file(int slot, const char* path) {
  if (slot < 0 || slot >= MAX_PLAYERS) return false;
  const PlayerSlot& s = g_players.slots[slot];
  if (!s.in_use || !s.authed || s.sock == NET_NO_SOCKET) return false;

  FILE* file = std::fopen(path, "rb");
  if (!file) {
    chat_log_add("!! send: cannot open %s", path);
    return false;
  }
  bool ok = false;
  long size = file_size(file);
  char name[MAP_NAME_MAX + 1];
  text_copy(name, sizeof(name), exe_file_name(path));
  if (size < 1 || size > MAP_MAX_BYTES) {
    chat_log_add("!! send: size %ld out of range", size);
  } else if (!is_safe_map_name(name)) {
    chat_log_add("!! send: unsafe filename %s", name);
  } else {
    ok = send_map_lines(s.sock, file, name, size);
  }
  std::fclose(file);
  return ok;
}

void map_send_to_all(const char* path) {
  const char* file_name = exe_file_name(path);
  long size = size_of_path(path);
  int peers = 0;
  for (const PlayerSlot& s : g_players.slots) peers += is_remote_peer(s) ? 1 : 0;

  if (peers == 0) {
    chat_log_add("!! no remote peers to send map to.");
  } else {
    log_send_summary(file_name, size, peers);
    int served = 0;
    for (int j = 0; j < MAX_PLAYERS; ++j) {
      const PlayerSlot& s = g_players.slots[j];
      if (!is_remote_peer(s)) continue;
      const char* who = s.name[0] ? s.name : "peer";
      chat_log_add("    >>> sending to %s ...", who);
      if (map_send_file(j, path)) {
        chat_log_add("    [OK] %s received %s", who, file_name);
        ++served;
      }
    }
    log_send_result(served, peers);
  }
  text_copy(g_lobby.map_path, sizeof(g_lobby.map_path), path);
  text_copy(g_lobby.selected_map, sizeof(g_lobby.selected_map), file_name);
  broadcast_map();
}

void map_send_to_host(const char* path) {
  if (g_lobby.host_link == NET_NO_SOCKET) return;
  FILE* file = std::fopen(path, "rb");
  if (!file) return;
  long size = file_size(file);
  if (size < 1 || size > MAP_MAX_BYTES) {
    chat_log_add("!! .MAP rejected: size out of range");
  } else {
    char name[MAP_NAME_MAX + 1];
    text_copy(name, sizeof(name), exe_file_name(path));
    send_map_lines(g_lobby.host_link, file, name, size);
  }
  std::fclose(file);
}
