// The certificate-block finder on arbitrary text: every span lies inside the text, starts
// with the BEGIN marker, ends with the END marker, holds no second BEGIN, and the spans
// come in order without overlapping.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/pem_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  static const char begin[] = "-----BEGIN CERTIFICATE-----";
  static const char end[] = "-----END CERTIFICATE-----";
  size_t after_last = 0;
  for (const PemSpan& s : pem_certificate_blocks(text, size)) {
    if (s.begin < after_last || s.size > size || s.begin > size - s.size) std::abort();
    if (s.size < sizeof begin - 1 + sizeof end - 1) std::abort();
    if (std::memcmp(text + s.begin, begin, sizeof begin - 1) != 0) std::abort();
    if (std::memcmp(text + s.begin + s.size - (sizeof end - 1), end, sizeof end - 1) != 0) std::abort();
    for (size_t i = s.begin + 1; i + sizeof begin - 1 <= s.begin + s.size; ++i) {
      if (std::memcmp(text + i, begin, sizeof begin - 1) == 0) std::abort();
    }
    after_last = s.begin + s.size;
  }
  return 0;
}
