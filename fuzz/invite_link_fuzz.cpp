// Invite links arrive from strangers: whatever the text, the parser either refuses it
// with one printable sentence or returns an address the join accepts and a port in range,
// and the link made from that target reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lobby/invite_link.h"
#include "net/address_text.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  InviteTarget target;
  char error[160];
  bool ok = invite_link_parse(text.c_str(), &target, error, sizeof error);
  for (const char* p = error; *p; ++p) check(*p >= 32 && *p < 127);
  if (!ok) {
    check(std::strncmp(error, "invite link refused: ", 21) == 0);
    check(target.address[0] == '\0' && target.port[0] == '\0');
    return 0;
  }
  check(error[0] == '\0');
  check(is_valid_ipv4(target.address) || is_usable_ipv6(target.address) ||
        is_mapped_ipv4_text(target.address));
  long port = std::strtol(target.port, nullptr, 10);
  check(port >= 1 && port <= 65535 && std::strlen(target.port) <= 5);
  char link[INVITE_LINK_MAX];
  check(invite_link_make(target.address, static_cast<int>(port), link, sizeof link));
  InviteTarget again;
  check(invite_link_parse(link, &again, error, sizeof error));
  check(std::strcmp(again.address, target.address) == 0 && std::strcmp(again.port, target.port) == 0);
  return 0;
}
