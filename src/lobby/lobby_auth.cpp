/*
 * Makes a random challenge, computes the keyed HMAC-SHA1 answer to a message and compares an
 * expected answer with a received one. Both the challenge and the answer are written as lower-case
 * hex text.
 */
#include <cstring>
#include <ctime>

#include "lobby/hmac_sha1.h"
#include "lobby/lobby_protocol.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

const char kHexDigits[] = "0123456789abcdef";

// Each byte gives two digits, high half first (0xA7 becomes "a7"), so out needs 2 * n + 1
// characters.
void write_hex(const unsigned char* bytes, size_t n, char* out) {
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kHexDigits[bytes[i] >> 4];
    out[2 * i + 1] = kHexDigits[bytes[i] & 15];
  }
  out[2 * n] = '\0';
}

// Only used when the system's random source fails: differs per connection, but is no
// secret, so the challenge is then merely unpredictable to a casual observer.
void fallback_nonce_words(net_socket accepted, unsigned char out[8]) {
  // The counter makes the second word differ even for two calls with the same socket in the same
  // tick.
  static uint32_t counter = 0;
  ++counter;
  uint32_t tick = clock_ms();
  uint32_t first = static_cast<uint32_t>(std::time(nullptr)) * 2654435761u ^ tick;
  uint32_t second = (counter * 0x9E3779B9u) ^ (static_cast<uint32_t>(accepted) << 16) ^
                    (tick * 40503u);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<unsigned char>(first >> (24 - 8 * i));
    out[4 + i] = static_cast<unsigned char>(second >> (24 - 8 * i));
  }
}

}  // namespace

void make_nonce(net_socket accepted, char out[LOBBY_NONCE_SIZE]) {
  unsigned char words[8];
  if (!platform_random_bytes(words, sizeof(words))) fallback_nonce_words(accepted, words);
  write_hex(words, sizeof(words), out);
}

void hmac_sha1_hex(const char* key, const char* message, char out[LOBBY_RESPONSE_SIZE]) {
  unsigned char mac[SHA1_DIGEST_BYTES];
  hmac_sha1(key, std::strlen(key), message, std::strlen(message), mac);
  write_hex(mac, sizeof(mac), out);
}

bool auth_response_matches(const char* expected, const char* received) {
  size_t n = std::strlen(expected);
  if (std::strlen(received) != n) return false;
  // Differences are gathered over the whole length instead of stopping at the first, so the loop's
  // length does not tell where a mismatch lies. The comparison is case-sensitive.
  unsigned char difference = 0;
  for (size_t i = 0; i < n; ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ received[i]);
  }
  return difference == 0;
}
