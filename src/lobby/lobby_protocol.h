#pragma once
#include <cstddef>
#include <cstdint>

#include "net/socket_io.h"

// The lobby's wire format: LF-terminated text lines over TCP between one host and its
// clients. Both sides split lines and read fields through the functions below so that
// widths and defaults are the same everywhere.

constexpr char LOBBY_PROTOCOL_ID[] = "DUKE3DLOBBY/2";
constexpr int LOBBY_DEFAULT_PORT = 23514;
constexpr int GAME_DEFAULT_PORT = 23513;

// Reasons and fixed arguments carried on the wire.
constexpr char DENY_BAD_PASSWORD[] = "bad_password";
constexpr char QUIT_HOST_SHUTDOWN[] = "host_shutdown";
constexpr char QUIT_KICKED_BY_HOST[] = "kicked_by_host";
constexpr char QUIT_PROTOCOL_MISMATCH[] = "protocol_mismatch";
constexpr char QUIT_EXE_MISMATCH[] = "exe_mismatch";
constexpr char MAPABORT_SEND_FAILED[] = "send_failed";
constexpr char ARGS_NONE[] = "_";  // SETARGS / GAMEMODE / ALERT placeholder

constexpr int LOBBY_WORD_MAX = 15;
constexpr size_t LOBBY_NONCE_SIZE = 17;     // 16 hex digits + terminator
constexpr size_t LOBBY_RESPONSE_SIZE = 41;  // 40 hex digits + terminator
constexpr int32_t LOBBY_PING_MAX_MS = 60000;
constexpr int32_t LOBBY_TEAM_MAX = 4;
constexpr uint32_t LOBBY_GREETING_DELAY_MS = 150;
constexpr uint32_t LOBBY_PING_ROUND_MS = 3000;
constexpr uint32_t LOBBY_ARGS_SETTLE_MS = 600;
constexpr uint32_t LOBBY_ALERT_COOLDOWN_MS = 10000;

// A received line split into its command word and the verbatim rest.
struct LobbyCommand {
  char word[LOBBY_WORD_MAX + 1];
  const char* arg;  // points into the line; never null, possibly empty
};

// Skips leading blanks, takes at most 15 characters up to a blank as the word, skips the
// blanks after it; the rest of the line is the argument with its inner and trailing blanks.
void parse_command(const char* line, LobbyCommand* out);

// A whole argument read as a decimal number: leading white space, an optional sign and the
// digits up to the first other character; no digits gives 0. Out-of-range values saturate.
int32_t read_number(const char* arg);
uint32_t read_number_u32(const char* arg);  // PONG's tick; a minus sign wraps as in C

// Field lists: fields separated by white space, read in order. A text field takes at most
// out_size - 1 non-blank characters (the rest of a longer run starts the next field); a
// number takes an optionally signed decimal integer. After the first field that does not
// match, every further read fails too and leaves its output (the default) untouched.
struct FieldReader {
  const char* pos;
  int count;  // fields read so far
  bool stopped;
};

void field_reader_begin(FieldReader* reader, const char* text);
bool field_read_text(FieldReader* reader, char* out, size_t out_size);
bool field_read_int(FieldReader* reader, int32_t* out);
bool field_read_long(FieldReader* reader, long* out);

// PEER as a client reads it. True when the line is to be acted on: at least 4 fields and
// an index 0 to 7. A team outside 0 to 4 is read as 0.
struct PeerFields {
  int32_t index;        // -1
  char name[24];        // "?"
  char address[46];     // "?"
  int32_t game_port;    // the reader's own game port
  int32_t ready;        // 0
  char ipv4[16];        // "-"
  int32_t ping_ms;      // 0
  int32_t team;         // 0
  char exe[64];         // "?"
};
bool read_peer_fields(const char* arg, int32_t own_game_port, PeerFields* out);

// HELLO as the host reads it. True with at least the identifier and the name. A game port
// outside 1 to 65535 becomes host_game_port; a missing executable stays empty.
struct HelloFields {
  char protocol[32];  // ""
  char name[24];      // ""
  int32_t game_port;  // host_game_port
  char ipv4[16];      // "-"
  char exe[64];       // ""
};
bool read_hello_fields(const char* arg, int32_t host_game_port, HelloFields* out);

// WELCOME as a client reads it: index (default -1), frag limit (default current_frag_limit).
struct WelcomeFields {
  int32_t index;
  int32_t frag_limit;
};
void read_welcome_fields(const char* arg, int32_t current_frag_limit, WelcomeFields* out);

// MYEXE: exactly one field of at most 63 characters is required.
bool read_myexe_field(const char* arg, char exe64[64]);

// MAPSTART: name (at most 79 characters) and size; true with both.
bool read_mapstart_fields(const char* arg, char name80[80], long* size);

// The file-name part of an executable path: the text after the last slash or backslash,
// or the whole path. Points into path.
const char* exe_file_name(const char* path);

// A fresh challenge: 16 lower-case hex digits from the system's random source (with a
// mix of clock, counter and socket only if that source fails).
void make_nonce(net_socket accepted, char out[LOBBY_NONCE_SIZE]);

// HMAC-SHA1 of message keyed with key (both as text), as 40 lower-case hex digits.
void hmac_sha1_hex(const char* key, const char* message, char out[LOBBY_RESPONSE_SIZE]);

// The host's check of an AUTH response: equal length and every character equal, looking
// at all characters before deciding.
bool auth_response_matches(const char* expected, const char* received);
