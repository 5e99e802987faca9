#pragma once
#include <cstdint>

#include "net/socket_io.h"

struct PlayerSlot {
  int32_t in_use;
  int32_t is_local;
  net_socket sock;
  char name[24];
  char address[65];
  char ipv4[22];
  int32_t game_port;
  int32_t ready;
  LineReader reader;
  int32_t authed;
  char nonce[17];
  int32_t ping_ms;
  int32_t team;
  char exe[64];
  // Host: the slot sent an accepted HELLO. Until then the connection is not a player: it
  // gets no lobby traffic, no line in netlist.txt, and is closed after the greeting time.
  int32_t greeted;
  uint32_t accepted_at;
};

constexpr int MAX_PLAYERS = 8;

struct PlayerTable {
  PlayerSlot slots[MAX_PLAYERS];
};

extern PlayerTable g_players;

// The game process handle; on POSIX the child's pid, 0 for none.
typedef int game_process_handle;

struct LobbyState {
  int hosting = 0;
  int32_t my_index = -1;
  net_socket host_link = NET_NO_SOCKET;
  LineReader host_reader = {};
  int hello_sent = 0;
  int auth_refused = 0;  // the host refused our password on the last join
  uint32_t greet_at = 0;
  net_socket listen_primary = NET_NO_SOCKET;
  net_socket listen_secondary = NET_NO_SOCKET;
  int listening_v4 = 0;
  int listening_v6 = 0;
  int32_t lobby_port = 23514;
  int32_t game_port = 23513;
  int32_t frag_limit = 20;
  char selected_map[260] = {0};
  char map_path[260] = {0};
  char room_exe[64] = {0};
  char shared_args[20480] = {0};
  char args_snapshot[20480] = {0};
  char args_sent[20480] = {0};
  uint32_t args_changed_at = 0;
  int args_locked = 1;
  char game_mode[64] = {0};
  uint32_t alert_at = 0;
  uint32_t ping_round_at = 0;
  char last_target[96] = {0};
  int32_t team_choice = 0;
  int game_running = 0;
  int launching = 0;  // inside start_launch: a READY handled meanwhile starts nothing
  game_process_handle game_process = 0;
};

extern LobbyState g_lobby;

// Start state of the table: every slot free with no socket.
void table_init();
int slot_alloc();
void slot_free(int index);
void table_clear();
int count_players();
bool all_ready();
// In use and a player: on the host a remote slot counts only once it has greeted.
bool slot_is_player(const PlayerSlot& slot);
