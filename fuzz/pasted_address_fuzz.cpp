// Pasted and typed address text: splitting, bracket removal, the classifiers, and the
// text/raw conversions, which must agree with each other on any input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/address_text.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Text that does not parse is skipped. Raw bytes are compared, not the texts, because one address
// has several spellings: "0:0:0:0:0:0:0:1" may come back as "::1".
void check_round_trip(int family, const char* text) {
  unsigned char raw[16];
  unsigned char again[16];
  char back[65];
  // IPv4 fills 4 of the 16 bytes; comparing more would read bytes never set.
  size_t raw_len = family == ADDR_FAMILY_V4 ? 4 : 16;
  if (text_to_addr(family, text, raw) != 1) return;
  check(addr_to_text(family, raw, back, sizeof(back)) == back);
  check(text_to_addr(family, back, again) == 1 && std::memcmp(raw, again, raw_len) == 0);
}

void classify(const char* text) {
  bool valid4 = is_valid_ipv4(text);
  bool usable6 = is_usable_ipv6(text);
  bool global6 = is_global_ipv6(text);
  bool link6 = is_link_local_ipv6(text);
  check(!(global6 && link6));
  check(!is_private_ipv4(text) || valid4);
  check(!(valid4 && usable6));
  const char* kind = ipv6_kind_text(text);
  check(kind != nullptr && std::strlen(kind) > 0);
  // Checked one way only: a text that is not global may still have a known kind.
  if (global6) check(std::strcmp(kind, "unknown IPv6 type") != 0);
  (void)looks_like_ipv6(text);
  (void)is_mapped_ipv4_text(text);
  check_round_trip(ADDR_FAMILY_V4, text);
  check_round_trip(ADDR_FAMILY_V6, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* input = text.c_str();  // stops at the first zero byte, as any C text would

  // Both start as terminated text, so the length checks below hold even if the parser writes
  // nothing.
  char host[96] = "H";
  char port[16] = "P";
  parse_pasted_endpoint(input, host, port);
  check(std::strlen(host) < sizeof(host) && std::strlen(port) < sizeof(port));
  check(std::strpbrk(host, "\r\n") == nullptr && std::strpbrk(port, "\r\n") == nullptr);
  strip_brackets(host);
  classify(host);
  classify(port);

  // strip_brackets edits in place, so it gets a copy and input stays whole for the length
  // comparison and the last classify.
  std::string copy = input;
  strip_brackets(&copy[0]);
  check(std::strlen(copy.c_str()) <= std::strlen(input));
  classify(input);
  return 0;
}
