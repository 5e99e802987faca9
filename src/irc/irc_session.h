#pragma once
#include <cstdint>

#include "net/socket_ops.h"

// The one IRC connection of the process, with the chat channel's users and the rooms
// heard on the lobby channels.

enum IrcState {
  IRC_CONNECTING = -1,
  IRC_OFFLINE = 0,
  IRC_REGISTERING = 1,
  IRC_WELCOMED = 2,
  IRC_IN_CHANNEL = 3,
};

constexpr int IRC_LOBBY_COUNT = 3;
constexpr int IRC_MAX_USERS = 128;
constexpr int IRC_MAX_ROOMS = 64;
constexpr int IRC_RECV_SIZE = 8192;
constexpr int IRC_LINE_SIZE = 320;
constexpr int IRC_NICK_SIZE = 32;
constexpr int IRC_CHANNEL_SIZE = 64;

// Always in this order; announcements and withdrawals follow it.
extern const char* const IRC_LOBBY_CHANNELS[IRC_LOBBY_COUNT];

struct RoomEntry {
  char nick[32];
  char ipv4[22];
  char ipv6[65];
  int32_t port;
  int32_t locked;
  char label[64];
  char mode[40];
  uint32_t last_seen_ms;
};

struct IrcSession {
  net_socket socket = NET_NO_SOCKET;
  int state = IRC_OFFLINE;
  int cap_state = 0;  // 0 nothing sent, 1 CAP LS awaiting reply, 2 CAP END sent, 3 welcomed
  uint32_t cap_sent_ms = 0;
  uint32_t phase_ms = 0;
  uint32_t activity_ms = 0;
  NetAddressList addresses = {};  // IPv4 entries first
  int current_address = -1;       // index into addresses, -1 when none is left
  int try_index = 0;
  int address_count = 0;
  char recv_buf[IRC_RECV_SIZE] = {0};
  int recv_len = 0;
  int lobby_joined[IRC_LOBBY_COUNT] = {0, 0, 0};
  char chat_channel[IRC_CHANNEL_SIZE] = "#TalvexLauncher";
  char users[IRC_MAX_USERS][IRC_NICK_SIZE] = {};
  int user_count = 0;
  RoomEntry rooms[IRC_MAX_ROOMS] = {};
  int room_count = 0;
  uint32_t last_announce_ms = 0;
};

extern IrcSession g_irc;

// Connection and registration.
// Starts a connection: the server's name is looked up on a worker thread and
// irc_lookup_poll (called by irc_poll each frame) goes on to the connect once it answered.
void irc_connect();
bool irc_lookup_pending();
void irc_lookup_poll();
int irc_try_next_address();
void irc_poll();
void irc_disconnect();
void irc_order_addresses(NetAddressList* list);
void sanitize_channel(char* channel64);
bool irc_in_channel();

// Server lines.
int irc_read_lines();
void irc_handle_line(const char* line);
void irc_handle_registration(const char* command, const char* params);
void irc_handle_numeric(const char* command, const char* params);

// The chat channel's members.
int user_find(const char* name);
void user_add(const char* name);
void user_remove(const char* name);
void users_clear();

// Rooms.
void room_announce();
void room_withdraw();
void room_handle_text(const char* nick, const char* text);
int room_find(const char* nick);
void room_upsert(const char* nick, const char* ipv4, const char* ipv6, int port, int locked,
                 const char* label, const char* mode);
void room_remove(const char* nick);
void room_expire();
void room_announce_tick();

// Small text helpers shared by the IRC files.
bool irc_text_ieq(const char* a, const char* b);
bool irc_prefix_ieq(const char* text, const char* prefix);
int irc_lobby_index(const char* channel);  // 0..2, or -1 for any other channel
bool irc_is_own_nick(const char* nick);
