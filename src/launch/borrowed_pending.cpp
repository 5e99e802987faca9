// Stand-ins until the protocol, map-transfer and address helpers are merged.
#include "launch/borrowed_pending.h"

#include <arpa/inet.h>

#include <strings.h>

#include <cstring>

#include "net/address_text.h"
#include "platform/text_copy.h"

void exe_file_name(const char* path, char* out, size_t size) {
  const char* a = std::strrchr(path, '/');
  const char* b = std::strrchr(path, '\\');
  const char* s = a > b ? a : b;
  text_copy(out, size, s ? s + 1 : path);
}
void map_target_path(const char* name, char* out260) { text_copy(out260, 260, name); out260[0] = '\0'; }

void strip_brackets(char* t) {
  size_t n = std::strlen(t);
  if (n >= 2 && t[0] == '[' && t[n - 1] == ']') {
    std::memmove(t, t + 1, n - 2);
    t[n - 2] = '\0';
  }
}
bool is_valid_ipv4(const char* t) {
  unsigned char raw[4];
  return t && inet_pton(AF_INET, t, raw) == 1;
}
bool is_usable_ipv6(const char* t) {
  unsigned char raw[16];
  if (t && strncasecmp(t, "::ffff:", 7) == 0) return false;
  if (!t || inet_pton(AF_INET6, t, raw) != 1) return false;
  static const unsigned char zero[16] = {0};
  return std::memcmp(raw, zero, 16) != 0 && !(raw[15] == 1 && std::memcmp(raw, zero, 15) == 0);
}
bool is_link_local_ipv6(const char* t) {
  unsigned char raw[16];
  return t && inet_pton(AF_INET6, t, raw) == 1 && raw[0] == 0xfe && (raw[1] & 0xc0) == 0x80;
}
bool is_mapped_ipv4_text(const char* t) { return t && strncasecmp(t, "::ffff:", 7) == 0; }
void broadcast_table() {}
