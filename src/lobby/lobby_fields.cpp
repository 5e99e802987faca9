/*
 * Reads the fields of lobby messages with sscanf, after storing defaults that stay in place for
 * whatever the text does not supply. The result is the number of fields read, counted from the
 * left.
 */
#include "lobby/lobby_fields.h"

#include <cstdio>

#include "platform/text_copy.h"

// TEMPORARY reading until the protocol's field readers land.
int read_hello_fields(const char* arg, int32_t default_port, HelloFields* out) {
  *out = HelloFields{};
  out->game_port = default_port;
  text_copy(out->ipv4, sizeof out->ipv4, "-");
  // Each width is one less than its array, for the terminator. The rest of a longer word is not
  // skipped but is read as the next field.
  int n = std::sscanf(arg, "%31s %23s %d %15s %63s", out->protocol, out->name, &out->game_port,
                      out->ipv4, out->exe);
  // sscanf gives a negative result for empty text, which callers get as 0 fields.
  return n < 0 ? 0 : n;
}

int read_peer_fields(const char* arg, int32_t default_port, PeerFields* out) {
  *out = PeerFields{};
  out->index = -1;
  text_copy(out->name, sizeof out->name, "?");
  text_copy(out->address, sizeof out->address, "?");
  out->game_port = default_port;
  text_copy(out->ipv4, sizeof out->ipv4, "-");
  text_copy(out->exe, sizeof out->exe, "?");
  int n = std::sscanf(arg, "%d %23s %45s %d %d %15s %d %d %63s", &out->index, out->name,
                      out->address, &out->game_port, &out->ready, out->ipv4, &out->ping_ms,
                      &out->team, out->exe);
  return n < 0 ? 0 : n;
}

int read_welcome_fields(const char* arg, int32_t default_frag, int32_t* index, int32_t* frag) {
  *index = -1;
  *frag = default_frag;
  int n = std::sscanf(arg, "%d %d", index, frag);
  return n < 0 ? 0 : n;
}

int read_exe_field(const char* arg, char* out64) {
  // Without this an empty arg would leave the caller's buffer unset.
  out64[0] = '\0';
  int n = std::sscanf(arg, "%63s", out64);
  return n < 0 ? 0 : n;
}
