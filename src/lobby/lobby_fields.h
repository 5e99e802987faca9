#pragma once
#include <cstdint>

// The field lists of the lobby messages, read with their widths and defaults.

struct HelloFields {
  char protocol[32];
  char name[24];
  int32_t game_port;
  char ipv4[16];
  char exe[64];
};
// Defaults: game_port = default_port, ipv4 "-", exe empty. Returns the fields read.
int read_hello_fields(const char* arg, int32_t default_port, HelloFields* out);

struct PeerFields {
  int32_t index;
  char name[24];
  char address[46];
  int32_t game_port;
  int32_t ready;
  char ipv4[16];
  int32_t ping_ms;
  int32_t team;
  char exe[64];
};
// Defaults: index -1, name "?", address "?", game_port = default_port, ipv4 "-", exe "?".
int read_peer_fields(const char* arg, int32_t default_port, PeerFields* out);

// WELCOME "%d %d": index (default -1), frag limit (default_frag).
int read_welcome_fields(const char* arg, int32_t default_frag, int32_t* index, int32_t* frag);

// One text field of at most 63 characters (MYEXE).
int read_exe_field(const char* arg, char* out64);
