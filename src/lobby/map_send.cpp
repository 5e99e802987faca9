// Sending a map file as MAPSTART, MAPCHUNK lines of Base64 and MAPEND: the checks, the
// chat log summary, and the streams that carry the file while the frame loop goes on.
#include <cstdio>
#include <cstring>

#include "app/message_log.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/host_links.h"
#include "lobby/host_map_relay.h"
#include "platform/files.h"
#include "lobby/link_out.h"
#include "lobby/lobby_ops.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_stream.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"

namespace {

// The file's size in bytes, -1 when it cannot be measured. Leaves the file at its start.
long file_size(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(file);
  std::rewind(file);
  return size;
}

// The host's own row is left out, as it already has the file.
bool is_remote_peer(int k) { return host_slot_listening(k) && !g_players.slots[k].is_local; }

const char* plural(int n) { return n == 1 ? "" : "s"; }

void log_send_summary(const char* file_name, long size, int peers) {
  chat_log_add("%s", MAP_LOG_SEPARATOR);
  // A size of 0 means the file could not be measured, so the line leaves the size out.
  if (size <= 0) {
    chat_log_add(">>> SEND .MAP  |  %s  |  %d peer%s", file_name, peers, plural(peers));
  } else if (size < 1048576) {
    // Rounded up, so that a small file never shows as 0 KB: 1 byte gives 1 KB and 1025 bytes give
    // 2 KB.
    chat_log_add(">>> SEND .MAP  |  %s  |  %ld KB  |  %d peer%s", file_name, (size + 1023) / 1024,
                 peers, plural(peers));
  } else {
    chat_log_add(">>> SEND .MAP  |  %s  |  %.1f MB  |  %d peer%s", file_name,
                 static_cast<double>(size) / 1048576.0, peers, plural(peers));
  }
  chat_log_add("%s", MAP_LOG_SEPARATOR);
}

// Serves only the summary line, so failures become 0 without a message; start_slot_stream opens
// the file again for each slot and logs what is wrong.
long size_of_path(const char* path) {
  FILE* file = file_open(path, "rb");
  if (!file) return 0;
  long size = file_size(file);
  std::fclose(file);
  return size < 0 ? 0 : size;
}

}  // namespace

void map_send_round_result(int served, int peers) {
  chat_log_add("%s", MAP_LOG_SEPARATOR);
  if (served == peers) {
    chat_log_add(">>> .MAP DONE — sent to %d/%d peer%s OK", served, peers, plural(peers));
  } else {
    chat_log_add(">>> .MAP PARTIAL — only %d/%d peer%s got it", served, peers, plural(peers));
  }
  chat_log_add("%s", MAP_LOG_SEPARATOR);
}

namespace {
// Opens and checks the file for slot k and starts its stream; false (logged) when refused.
bool start_slot_stream(int slot, const char* path, bool then_map, int round) {
  if (slot < 0 || slot >= MAX_PLAYERS) return false;
  if (!host_slot_listening(slot)) return false;
  const PlayerSlot& s = g_players.slots[slot];

  // Each slot gets its own open file, so that streams running side by side keep separate read
  // positions.
  FILE* file = file_open(path, "rb");
  if (!file) {
    chat_log_add("!! send: cannot open %s", path);
    return false;
  }
  long size = file_size(file);
  char name[MAP_NAME_MAX + 1];
  text_copy(name, sizeof(name), exe_file_name(path));
  if (size < 1 || size > MAP_MAX_BYTES) {
    chat_log_add("!! send: size %ld out of range", size);
  } else if (!is_safe_map_name(name)) {
    chat_log_add("!! send: unsafe filename %s", name);
  } else {
    // The stream takes over the open file here. Only the refusals above fall through to the fclose
    // below.
    map_stream_begin(slot, file, name, size, s.name[0] ? s.name : "peer", then_map, round);
    fingerprint_map_streamed(slot, path);
    return true;
  }
  std::fclose(file);
  return false;
}
}  // namespace

// Round 0 stands for a single send that belongs to no round of map_send_to_all.
bool map_send_file(int slot, const char* path) { return start_slot_stream(slot, path, false, 0); }

// Sends the current selection to one player, with then_map set as in map_send_to_all; false when
// no map is selected or the stream is refused.
bool map_send_selection(int slot) {
  if (!g_lobby.map_path[0]) return false;
  return start_slot_stream(slot, g_lobby.map_path, true, 0);
}

// Makes path the selection, then starts one stream per remote player under a common round. It
// returns while the streams are still running; the outcome is logged later through
// map_send_round_result.
void map_send_to_all(const char* path) {
  const char* file_name = exe_file_name(path);
  long size = size_of_path(path);
  int peers = 0;
  for (int j = 0; j < MAX_PLAYERS; ++j) peers += is_remote_peer(j) ? 1 : 0;

  // The selection is set before any stream starts, because the MAP fallback in the loop below
  // sends selected_map.
  text_copy(g_lobby.map_path, sizeof(g_lobby.map_path), path);
  text_copy(g_lobby.selected_map, sizeof(g_lobby.selected_map), file_name);
  if (peers == 0) {
    chat_log_add("!! no remote peers to send map to.");
    broadcast_map();
    return;
  }
  log_send_summary(file_name, size, peers);
  // The round is opened with the full number of peers before the first stream, since each stream
  // carries the round's number.
  int round = map_stream_new_round(peers);
  int failed = 0;
  for (int j = 0; j < MAX_PLAYERS; ++j) {
    const PlayerSlot& s = g_players.slots[j];
    if (!is_remote_peer(j)) continue;
    chat_log_add("    >>> sending to %s ...", s.name[0] ? s.name : "peer");
    if (start_slot_stream(j, path, true, round)) continue;
    // No stream: the player still learns the selection, right away.
    host_sendf(j, "MAP %s", g_lobby.selected_map);
    ++failed;
  }
  // Refused slots are reported after the loop, when every peer has had its turn. With 3 peers and
  // one refusal, two streams carry the round and one failure is reported, which accounts for all
  // 3.
  for (int i = 0; i < failed; ++i) map_stream_round_failed(round);
}

// The client's upload to its host. It uses LINK_TO_HOST in place of a slot, with no round and
// then_map off. A missing link or a file that cannot be opened ends it without a message.
void map_send_to_host(const char* path) {
  if (g_lobby.host_link == NET_NO_SOCKET) return;
  FILE* file = file_open(path, "rb");
  if (!file) return;
  long size = file_size(file);
  if (size < 1 || size > MAP_MAX_BYTES) {
    chat_log_add("!! .MAP rejected: size out of range");
    std::fclose(file);
    return;
  }
  char name[MAP_NAME_MAX + 1];
  text_copy(name, sizeof(name), exe_file_name(path));
  // From here the stream owns the file, so it is not closed on this path.
  map_stream_begin(LINK_TO_HOST, file, name, size, "host", false, 0);
}

// The percentage to show on a player's row, negative when nothing is moving. The host sees
// transfers with each remote player, a client only its own with the host.
int map_progress_percent(int slot) {
  if (slot < 0 || slot >= MAX_PLAYERS) return -1;
  if (g_lobby.hosting) {
    if (g_players.slots[slot].is_local) return -1;
    int sending = map_stream_percent(slot);
    // 0 is a transfer that has just begun, so only a negative value falls through to the receiving
    // side; a running send hides a reception on the same row.
    return sending >= 0 ? sending : host_map_rx_percent(slot);
  }
  if (slot != g_lobby.my_index) return -1;
  int uploading = map_stream_percent(LINK_TO_HOST);
  return uploading >= 0 ? uploading : map_rx_percent();
}
