// The Base64 decoder on arbitrary text: it must stay within its output capacity, and what
// it decodes must come back unchanged through the encoder and the decoder. Arbitrary bytes
// must also survive encoding and decoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lobby/base64.h"

namespace {

void check_round_trip(const unsigned char* bytes, size_t n) {
  std::vector<char> text(base64_encoded_length(n) + 1);
  int len = base64_encode(bytes, n, text.data(), text.size());
  if (len != static_cast<int>(base64_encoded_length(n)) || text[len] != '\0') std::abort();
  if (base64_encode(bytes, n, text.data(), text.size() - 1) != -1) std::abort();
  base64_encode(bytes, n, text.data(), text.size());
  std::vector<unsigned char> back(n + 1);
  int got = base64_decode(text.data(), static_cast<size_t>(len), back.data(), back.size());
  if (got != static_cast<int>(n) || std::memcmp(back.data(), bytes, n) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the capacity, so the refusal of too much output is reached too.
  size_t capacity = data[0] % 2 ? 392 : data[0];
  const char* text = reinterpret_cast<const char*>(data + 1);
  size_t length = size - 1;

  std::vector<unsigned char> guarded(capacity + 16, 0xA5);
  int n = base64_decode(text, length, guarded.data(), capacity);
  if (n < -1 || n > static_cast<int>(capacity)) std::abort();
  for (size_t i = capacity; i < guarded.size(); ++i) {
    if (guarded[i] != 0xA5) std::abort();
  }
  if (n > 0) check_round_trip(guarded.data(), static_cast<size_t>(n));
  check_round_trip(data, size);
  return 0;
}
