#pragma once
#include <cstdint>

#include "irc/irc_send_queue.h"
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
constexpr int IRC_MAX_USERS = 1024;
constexpr int IRC_MAX_ROOMS = 64;
// A server line is at most 512 bytes with its CR LF, after up to 8191 bytes of message
// tags and their separating space; the buffer holds one such line and the start of the next.
constexpr int IRC_LINE_MAX = 512;
constexpr int IRC_TAGS_MAX = 8191;
constexpr int IRC_RECV_SIZE = 2 * (IRC_LINE_MAX + IRC_TAGS_MAX + 1);
constexpr int IRC_LINE_SIZE = IRC_LINE_MAX;  // one line without its tags, CR LF or zero end
constexpr int IRC_NICK_SIZE = 32;
constexpr int IRC_CHANNEL_SIZE = 64;
constexpr int IRC_MAX_EXTRA_CHANNELS = 8;  // joined with /join, rejoined after a reconnect
constexpr int IRC_NICK_TRIES = 5;          // nicks offered during one registration
constexpr int IRC_DEFAULT_NICKLEN = 9;     // until the server's 005 says otherwise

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

struct TlsStream;

struct IrcSession {
  net_socket socket = NET_NO_SOCKET;
  TlsStream* tls = nullptr;   // the TLS session over the socket when the switch is on
  int tls_handshaking = 0;    // TCP is up, the TLS handshake is being stepped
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
  int skipping_long_line = 0;  // the bytes up to the next line feed belong to a dropped line
  int lobby_joined[IRC_LOBBY_COUNT] = {0, 0, 0};
  int lobby_refused[IRC_LOBBY_COUNT] = {0, 0, 0};
  int chat_settled = 0;  // the chat channel was chosen by a join since the welcome
  char nick[IRC_NICK_SIZE] = "";           // the session's nick, as the server last said it
  char requested_nick[IRC_NICK_SIZE] = "";  // asked for with /nick, not yet granted
  int nick_tries = 0;                       // nicks offered in this registration
  int nicklen = 0;                          // the server's NICKLEN; 0 until 005 names it
  char name_prefixes[16] = "@%+";           // the server's PREFIX symbols
  uint32_t nick_reclaim_ms = 0;             // last try to take back the wanted nick
  uint32_t last_line_ms = 0;                // last line from the server
  uint32_t ping_sent_ms = 0;                // our PING after a silence; 0 when none is out
  char extra_channels[IRC_MAX_EXTRA_CHANNELS][IRC_CHANNEL_SIZE] = {};
  int extra_count = 0;
  // Reconnection after a connection lost without the player asking.
  int auto_reconnect = 0;    // the player wants to be online: set by connect, cleared by stop
  int reconnecting = 0;      // a lost connection is being restored
  int reconnect_step = 0;    // index into the delay table of the next wait
  uint32_t reconnect_at_ms = 0;  // when the next attempt starts; 0 when none is planned
  uint32_t welcomed_ms = 0;      // the 001 of this session
  IrcSendQueue out;
  char chat_channel[IRC_CHANNEL_SIZE] = "#TalvexLauncher";
  char users[IRC_MAX_USERS][IRC_NICK_SIZE] = {};
  int user_count = 0;
  int users_unlisted = 0;  // members the server named beyond what the table holds
  int names_open = 0;      // a NAMES reply is arriving: between its first 353 and its 366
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
void irc_disconnect();  // the player's stop: no reconnection follows
// The link went away without the player asking: closes it and plans a reconnection.
void irc_connection_lost(const char* why, bool send_quit);
void irc_reconnect_poll();
void irc_keepalive_poll();  // PING after a silence, a lost connection when none answers
void irc_nick_reclaim_poll();  // takes back the wanted nick when the session uses another
void irc_remember_channel(const char* channel);  // joined with /join: rejoined after a reconnect
void irc_forget_channel(const char* channel);
int irc_reconnect_seconds_left();  // -1 when no reconnection is planned
void irc_order_addresses(NetAddressList* list);
void sanitize_channel(char* channel64);
bool irc_in_channel();

// Server lines.
int irc_read_lines();
// Feeds received bytes through the line reader (whole lines only, oversized ones dropped).
void irc_take_bytes(const char* bytes, int n);
void irc_apply_isupport(const char* params);  // 005

void irc_handle_line(const char* line);
void irc_handle_registration(const char* command, const char* params);
void irc_handle_numeric(const char* command, const char* params);

// The chat channel's members.
int user_find(const char* name);
void user_add(const char* name);
void user_remove(const char* name);
void users_clear();
// Everyone in the chat channel as the server counts them, listed in the table or not.
int irc_member_count();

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
void room_announce_joined(int lobby);  // that lobby channel was just joined

// Small text helpers shared by the IRC files.
bool irc_text_ieq(const char* a, const char* b);
bool irc_prefix_ieq(const char* text, const char* prefix);
int irc_lobby_index(const char* channel);  // 0..2, or -1 for any other channel
bool irc_is_own_nick(const char* nick);
const char* irc_first_joined_lobby();  // where chat goes back to; the first lobby when none is joined
