/*
 * Converts bytes to Base64 text and back in buffers the caller supplies. The encoder checks the
 * space for its whole output before writing, while the decoder meets bad characters or a full
 * buffer as it goes, so a failed decode can leave partial output behind.
 */
#include "lobby/base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, or -1.
int sextet_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

int base64_encode(const unsigned char* bytes, size_t n, char* out, size_t out_size) {
  size_t needed = base64_encoded_length(n) + 1;
  if (out_size < needed) {
    if (out_size > 0) out[0] = '\0';
    return -1;
  }
  size_t w = 0;
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    unsigned v = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8) | bytes[i + 2];
    out[w++] = kAlphabet[(v >> 18) & 63];
    out[w++] = kAlphabet[(v >> 12) & 63];
    out[w++] = kAlphabet[(v >> 6) & 63];
    out[w++] = kAlphabet[v & 63];
  }
  size_t rest = n - i;
  if (rest > 0) {
    // A lone byte 0x4D gives v = 0x4D0000, sextets 19 and 16, and so "TQ==".
    unsigned v = unsigned(bytes[i]) << 16;
    if (rest == 2) v |= unsigned(bytes[i + 1]) << 8;
    out[w++] = kAlphabet[(v >> 18) & 63];
    out[w++] = kAlphabet[(v >> 12) & 63];
    out[w++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out[w++] = '=';
  }
  out[w] = '\0';
  return static_cast<int>(w);
}

int base64_decode(const char* text, size_t length, unsigned char* out, size_t capacity) {
  size_t produced = 0;
  unsigned bits = 0;
  int bit_count = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '\n' || c == '\r' || c == ' ') continue;
    if (c == '=') {
      bits = 0;
      bit_count = 0;
      continue;
    }
    int v = sextet_of(c);
    if (v < 0) return -1;
    // At most 6 bits wait from earlier characters, so 12 bits hold them plus the new sextet. For
    // "TQ", 19 * 64 + 16 = 1232, and 1232 >> 4 gives back 77, or 0x4D.
    bits = ((bits << 6) | unsigned(v)) & 0xFFFu;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      if (produced >= capacity) return -1;
      out[produced++] = static_cast<unsigned char>(bits >> bit_count);
    }
  }
  return static_cast<int>(produced);
}
