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
constexpr char MAPABORT_BUSY[] = "busy";  // another player's map is being received
constexpr char MAPABORT_REFUSED[] = "refused";  // the receiver did not take the upload
// Every MAPABORT reason but send_failed is a receiver refusing the map it is sent.
constexpr char ARGS_NONE[] = "_";  // SETARGS / GAMEMODE / ALERT placeholder

constexpr int LOBBY_WORD_MAX = 15;  // command word; its buffer holds 16 bytes
constexpr size_t LOBBY_NONCE_SIZE = 17;     // 16 hex digits + terminator
constexpr size_t LOBBY_RESPONSE_SIZE = 41;  // 40 hex digits + terminator
constexpr int32_t LOBBY_PING_MAX_MS = 60000;
constexpr int32_t LOBBY_TEAM_MAX = 4;
constexpr uint32_t LOBBY_GREETING_DELAY_MS = 150;
constexpr uint32_t LOBBY_PING_ROUND_MS = 3000;
constexpr uint32_t LOBBY_ARGS_SETTLE_MS = 600;
constexpr uint32_t LOBBY_ALERT_COOLDOWN_MS = 10000;

// Splits a received line: skips leading blanks, takes the characters up to a blank as the
// command word (word16 receives it, terminated; a word longer than 15 characters is no
// command and comes out empty), skips the blanks after it; *arg points at the rest of the
// line, verbatim with its inner and trailing blanks.
void parse_command(const char* line, char* word16, const char** arg);

// A whole argument read as a decimal number: leading white space, an optional sign and the
// digits up to the first other character; no digits gives 0. Values saturate at the
// 32-bit limits.
long read_number(const char* text);
// The same for PONG's unsigned 32-bit tick; a minus sign wraps as in C.
uint32_t read_unsigned(const char* text);

// Field lists: fields separated by white space, read in order. A text field takes a run
// of at most out_size - 1 non-blank characters; a longer run is not read and marks the
// reader overlong (the line readers below then report 0 fields: the whole line is
// invalid). A number takes an optionally signed decimal integer. After the first field
// that does not match, every further read fails too and leaves its output (the default)
// untouched.
struct FieldReader {
  const char* pos;
  int count;  // fields read so far
  bool stopped;
  bool overlong;  // a text field did not fit its buffer
};

void field_reader_begin(FieldReader* reader, const char* text);
bool field_read_text(FieldReader* reader, char* out, size_t out_size);
bool field_read_int(FieldReader* reader, int32_t* out);
bool field_read_long(FieldReader* reader, long* out);

// PEER as a client reads it ("%d %23s %45s %d %d %15s %d %d %63s"). Returns the fields
// read; the line counts with at least 4 and an index 0 to 7. A team outside 0 to 4 is
// read as 0.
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
int read_peer_fields(const char* arg, int32_t own_game_port, PeerFields* out);

// HELLO as the host reads it ("%31s %23s %d %15s %63s"). Returns the fields read; the line
// counts with at least 2. A game port outside 1 to 65535 becomes host_game_port; a
// missing executable stays empty.
struct HelloFields {
  char protocol[32];  // ""
  char name[24];      // ""
  int32_t game_port;  // host_game_port
  char ipv4[16];      // "-"
  char exe[64];       // ""
};
int read_hello_fields(const char* arg, int32_t host_game_port, HelloFields* out);

// WELCOME as a client reads it ("%d %d"): index (default -1), frag limit (default
// current_frag_limit). Returns the fields read.
int read_welcome_fields(const char* arg, int32_t current_frag_limit, int32_t* index, int32_t* frag);

// MYEXE ("%63s"): out64 empty unless a field was read; the line counts with exactly 1.
int read_exe_field(const char* arg, char* out64);

// MAPSTART ("%79s %ld"): name and size; the line counts with both (2).
int read_mapstart_fields(const char* arg, char* name80, long* size);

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
