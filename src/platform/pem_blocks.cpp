#include "platform/pem_blocks.h"

#include <cstring>

namespace {
const char kBegin[] = "-----BEGIN CERTIFICATE-----";
const char kEnd[] = "-----END CERTIFICATE-----";

// The first place at or after from where needle (of length n) starts; size when none.
size_t find(const char* text, size_t size, size_t from, const char* needle, size_t n) {
  for (size_t i = from; i + n <= size; ++i) {
    if (text[i] == needle[0] && std::memcmp(text + i, needle, n) == 0) return i;
  }
  return size;
}
}  // namespace

std::vector<PemSpan> pem_certificate_blocks(const char* text, size_t size) {
  std::vector<PemSpan> blocks;
  const size_t begin_n = sizeof kBegin - 1;
  const size_t end_n = sizeof kEnd - 1;
  size_t at = 0;
  while (at < size) {
    size_t begin = find(text, size, at, kBegin, begin_n);
    if (begin == size) break;
    size_t end = find(text, size, begin + begin_n, kEnd, end_n);
    if (end == size) break;
    // A second BEGIN within the block (even one sharing dashes with the first marker or
    // with the END) means the first block lost its end: start over there.
    size_t again = find(text, end + end_n, begin + 1, kBegin, begin_n);
    if (again != end + end_n) {
      at = again;
      continue;
    }
    blocks.push_back({begin, end + end_n - begin});
    at = end + end_n;
  }
  return blocks;
}
