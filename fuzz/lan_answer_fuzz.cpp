// Answers to a query on the local network as any host there could send them. A room read
// must be plausible, bounded and free of control characters, and survive the asker's check
// of its addresses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lan/lan_networks.h"
#include "lan/lan_wire.h"
#include "net/address_text.h"

namespace {
bool terminated_clean(const char* text, size_t size) {
  size_t n = strnlen(text, size);
  if (n == 0 || n == size) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127) return false;
  }
  return true;
}

void check(const LanRoom& r) {
  bool no_v4 = std::strcmp(r.ipv4, "-") == 0;
  bool no_v6 = std::strcmp(r.ipv6, "-") == 0;
  if (no_v4 && no_v6) std::abort();
  if (!no_v4 && !is_valid_ipv4(r.ipv4)) std::abort();
  if (!no_v6 && !is_usable_ipv6(r.ipv6)) std::abort();
  if (r.port < 1 || r.port > 65535 || (r.locked != 0 && r.locked != 1)) std::abort();
  if (r.players < 0 || r.players > r.max_players || r.max_players > LAN_MAX_SEATS) std::abort();
  if (!terminated_clean(r.label, sizeof r.label) || !terminated_clean(r.mode, sizeof r.mode) ||
      !terminated_clean(r.exe, sizeof r.exe) || !terminated_clean(r.map, sizeof r.map) ||
      !terminated_clean(r.name, sizeof r.name)) {
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LanRoom room;
  if (!lan_answer_read(reinterpret_cast<const char*>(data), size, &room)) return 0;
  check(room);
  LanInterface ifs[2] = {};
  ifs[0].family = ADDR_FAMILY_V4;
  text_to_addr(ADDR_FAMILY_V4, "10.77.0.2", ifs[0].address);
  ifs[0].prefix_length = 24;
  ifs[1].family = ADDR_FAMILY_V6;
  text_to_addr(ADDR_FAMILY_V6, "fd77::2", ifs[1].address);
  ifs[1].prefix_length = 64;
  NetAddress source{};
  source.family = ADDR_FAMILY_V4;
  text_to_addr(ADDR_FAMILY_V4, "10.77.0.1", source.raw);
  if (lan_check_claims(ifs, 2, source, &room)) check(room);
  return 0;
}
