#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Carrying a user map file over the lobby links as MAPSTART / MAPCHUNK / MAPEND / MAPABORT
// lines, and storing a received one in this installation's maps folder.

constexpr long MAP_MAX_BYTES = 4194304;
constexpr int MAP_CHUNK_BYTES = 384;          // file bytes per MAPCHUNK line
constexpr int MAP_CHUNK_DECODED_MAX = 392;    // most a receiver accepts per chunk
constexpr int MAP_NAME_MAX = 79;
constexpr size_t MAP_PATH_SIZE = 260;
constexpr char MAP_LOG_SEPARATOR[] = "================================================";

// The one reception of this process; all zero when idle. The bytes go to a file beside
// the target that takes the map's name only once every announced byte has arrived, so a
// broken transfer never replaces or imitates a complete map.
struct MapReceive {
  int active;
  char name[80];
  int32_t expected;
  int32_t received;
  FILE* file;
  char target_path[MAP_PATH_SIZE];      // where the map goes when complete
  char temp_path[MAP_PATH_SIZE + 24];   // the unfinished file beside it
};

extern MapReceive g_map_receive;

// Empty is accepted (no map selected). Refused: longer than 259 characters, holding a
// control character, or holding "..", "\\", "/", "\"", "<", ">", "|", ":", "*" or "?".
bool is_safe_map_name(const char* name);

// Where a map of that name belongs here: the maps_dir setting (created when missing),
// else "maps" or "mapas" beside the executable, else the executable's folder, else the
// bare name. Always fills out260; false when the full path did not fit (out is cut).
bool map_target_path(const char* name, char* out260);

// Starts sending the file to one client (occupied, authenticated, with a socket): true
// when its stream began. The bytes leave as the link drains (lobby_poll); a map already
// on its way to that client is replaced (it ends with MAPABORT).
bool map_send_file(int slot, const char* path);

// Host: selects the file and starts it on its way to every remote player with a logged
// summary; each player's stream ends with the selection (MAP), and the round's result is
// logged once every stream has ended.
void map_send_to_all(const char* path);

// Client: starts sending the file to the host.
void map_send_to_host(const char* path);

// How far the map moving for this player's row has come, 0..100, or -1 when none: on the
// host, the stream to that player or the reception from it; on a client, its own row
// shows its upload or its reception.
int map_progress_percent(int slot);

void map_rx_start(const char* arg);
void map_rx_chunk(const char* arg);
// Finishes the reception on MAPEND: 1 when the complete file is now stored under
// map_target_path(name), 0 otherwise (short, failed, or no reception active). On the
// host a complete map becomes the selected map and is announced with MAP.
int map_rx_end();
void map_rx_abort(const char* arg);
// Abandons any reception: closes and deletes its unfinished file, clears the record.
void map_rx_reset();

bool map_rx_active();
int map_rx_percent();  // the active reception's share received, 0..100; -1 when idle
const char* map_rx_name();  // the announced name while active, else ""
