#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "lobby/sha1.h"

// Carrying a user map file over the lobby links as MAPSTART / MAPCHUNK / MAPEND / MAPABORT
// lines, and storing a received one in this installation's maps folder.

constexpr long MAP_MAX_BYTES = 4194304;
constexpr int MAP_CHUNK_BYTES = 384;          // file bytes per MAPCHUNK line
constexpr int MAP_CHUNK_DECODED_MAX = 392;    // most a receiver accepts per chunk
constexpr int MAP_NAME_MAX = 79;
constexpr size_t MAP_PATH_SIZE = 260;
constexpr char MAP_LOG_SEPARATOR[] = "================================================";

// The one reception of this process; all zero when idle. The bytes go to a file beside
// the target that takes a name only once every announced byte has arrived, so a broken
// transfer never replaces or imitates a complete map. A complete map never replaces a
// file either: when the map's name is taken by other content it is stored beside it as
// "<name>-<first 8 hex digits of its SHA-1>.map", and when the same content is already
// there nothing is stored.
struct MapReceive {
  int active;
  char name[80];
  int32_t expected;
  int32_t received;
  FILE* file;
  char target_path[MAP_PATH_SIZE];      // where the map goes when complete
  char temp_path[MAP_PATH_SIZE + 24];   // the unfinished file beside it
  Sha1Context digest;                   // of the bytes received so far
  uint32_t progress_at;                 // clock_ms() of the start or the last chunk
  uint32_t started_at;                  // clock_ms() of the start
};

// A reception that receives nothing for this long is abandoned (map_rx_expire).
constexpr uint32_t MAP_RX_STALL_MS = 30000;
// So is one that, once this long has passed since its start, has received fewer than
// MAP_RX_MIN_BYTES_PER_S map bytes for every second past it: a byte now and then must not
// hold the one reception for good. A 33.6 kbit/s modem uplink shared by a host's seven
// streams still carries about 320 map bytes a second to each.
constexpr uint32_t MAP_RX_GRACE_MS = 30000;
constexpr uint32_t MAP_RX_MIN_BYTES_PER_S = 256;
// The most map bytes this run stores from peers: TALVEX_MAP_QUOTA_MB mebibytes, 200 when
// unset or not a number.
constexpr long MAP_QUOTA_DEFAULT_MB = 200;
long long map_quota_bytes();
// Map bytes stored from peers in this run so far, each file counted in whole disk blocks
// of MAP_DISK_BLOCK bytes (at least one), as the disk is filled.
constexpr long MAP_DISK_BLOCK = 4096;
long long map_received_bytes();
// Past this many maps stored from peers in one run, every further one is refused: a
// disk's files run out long before its bytes when they are tiny.
constexpr int MAP_FILES_PER_RUN = 100;
int map_received_files();

extern MapReceive g_map_receive;

// The name a map is stored under when its own name holds other content: the stem (cut
// when needed so that the result fits 79 characters), "-", the first 8 hex digits of the
// digest, the extension. out80 receives it.
void map_stored_name(const char* name, const unsigned char digest[SHA1_DIGEST_BYTES],
                     char* out80);
// True when stored is name itself or name stored beside a different file of its name.
bool map_name_is_stored_form(const char* name, const char* stored);

// Empty is accepted (no map selected). Refused: longer than 259 characters, holding a
// control character, holding "..", "\\", "/", "\"", "<", ">", "|", ":", "*" or "?", or
// naming a Windows device (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9) before
// its first dot, in any case and with any blanks before that dot.
bool is_safe_map_name(const char* name);

// Where a map of that name belongs here: the maps_dir setting (created when missing),
// else "maps" or "mapas" beside the executable, else the executable's folder, else the
// bare name (portable) or the maps folder in the player's data folder (installed).
// Always fills out260; false when the full path did not fit (out is cut) or the data
// folder cannot be made.
bool map_target_path(const char* name, char* out260);

// Starts sending the file to one client (occupied, authenticated, with a socket): true
// when its stream began. The bytes leave as the link drains (lobby_poll); a map already
// on its way to that client is replaced (it ends with MAPABORT).
bool map_send_file(int slot, const char* path);

// Host: sends the selected map (map_path) to one player, followed by the selection (MAP),
// as a send to every player does; true when its stream began.
bool map_send_selection(int slot);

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
// Finishes the reception on MAPEND: 1 when the complete map is now here (stored, or the
// same content already was), 0 otherwise (short, failed, or no reception active). Where
// it is and under which name: map_rx_stored_path / map_rx_stored_name. On the host a
// complete map becomes the selected map and is announced with MAP under that name.
int map_rx_end();
// The last map a reception completed: its path and file name here, and the name it was
// announced under; all empty before the first.
const char* map_rx_stored_path();
const char* map_rx_stored_name();
const char* map_rx_announced_name();
// Abandons an active reception that received nothing for MAP_RX_STALL_MS, or fell below
// the least average rate, with a log line; true when it did.
bool map_rx_expire();
void map_rx_abort(const char* arg);
// Abandons any reception: closes and deletes its unfinished file, clears the record.
void map_rx_reset();

bool map_rx_active();
int map_rx_percent();  // the active reception's share received, 0..100; -1 when idle
const char* map_rx_name();  // the announced name while active, else ""
