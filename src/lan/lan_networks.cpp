/*
 * Compares addresses with interface prefixes, and uses the result to choose the addresses a host
 * advertises and to check those a room claims. Both jobs run once per family: lan_own_claims takes
 * an interface from claim_index and writes its address as text, while lan_check_claims parses a
 * room's two texts, then keeps or replaces them. Addresses are compared as raw bytes, most
 * significant first, and "-" stands for none in text form. No state is kept between calls.
 */
#include "lan/lan_networks.h"

#include <cstring>

#include "net/address_text.h"
#include "platform/text_copy.h"

namespace {
int width(int family) { return family == ADDR_FAMILY_V6 ? 16 : 4; }

bool text_address(int family, const char* text, NetAddress* out) {
  // Zeroed before parsing, so the caller has a defined address of the asked family even when the
  // result is false.
  std::memset(out, 0, sizeof *out);
  out->family = family;
  return std::strcmp(text, "-") != 0 && text_to_addr(family, text, out->raw) == 1;
}

bool in_any_prefix(const LanInterface* ifs, int count, const NetAddress& a) {
  for (int i = 0; i < count; ++i) {
    if (lan_in_prefix(ifs[i], a)) return true;
  }
  return false;
}

bool in_own_networks(const LanInterface* ifs, int count, const NetAddress& a) {
  return !lan_is_link_local(a) && in_any_prefix(ifs, count, a);
}

void to_text(const NetAddress& a, char* out, size_t size) {
  if (!addr_to_text(a.family, a.raw, out, size)) text_copy(out, size, "-");
}

// The index of the address to claim in the family, or -1.
int claim_index(const LanInterface* ifs, int count, int family, const NetAddress& asker,
                unsigned scope) {
  // A match with the asker's network returns at once; these two are only remembered, because a
  // later interface may still match.
  int on_interface = -1;
  int first = -1;
  for (int i = 0; i < count; ++i) {
    const LanInterface& ifc = ifs[i];
    if (ifc.family != family) continue;
    NetAddress own{};
    own.family = family;
    std::memcpy(own.raw, ifc.address, 16);
    if (lan_is_link_local(own)) continue;
    if (asker.family == family && lan_in_prefix(ifc, asker) && !lan_is_link_local(asker)) return i;
    // Scope 0 means the interface is unknown. The IPv4 call passes 0, so there the choice falls
    // straight from the asker's network to the first interface.
    if (on_interface < 0 && scope != 0 && ifc.index == scope) on_interface = i;
    if (first < 0) first = i;
  }
  return on_interface >= 0 ? on_interface : first;
}
}  // namespace

bool lan_in_prefix(const LanInterface& ifc, const NetAddress& a) {
  if (ifc.family != a.family) return false;
  int bits = ifc.prefix_length;
  // A length of 0 would match every address, so it counts as no network; lengths beyond 32 or 128
  // bits are refused too.
  if (bits <= 0 || bits > width(a.family) * 8) return false;
  for (int i = 0; i < width(a.family) && bits > 0; ++i, bits -= 8) {
    unsigned char mask = bits >= 8 ? 0xFF : static_cast<unsigned char>(0xFF << (8 - bits));
    if ((ifc.address[i] & mask) != (a.raw[i] & mask)) return false;
  }
  return true;
}

bool lan_is_link_local(const NetAddress& a) {
  return a.family == ADDR_FAMILY_V6 && a.raw[0] == 0xFE && (a.raw[1] & 0xC0) == 0x80;
}

bool lan_is_loopback(const NetAddress& a) {
  if (a.family == ADDR_FAMILY_V4) return a.raw[0] == 127;
  static const unsigned char kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return a.family == ADDR_FAMILY_V6 && std::memcmp(a.raw, kLoopback6, 16) == 0;
}

bool lan_on_attached_network(const LanInterface* ifs, int count, const NetAddress& a) {
  return lan_is_loopback(a) || lan_is_link_local(a) || in_any_prefix(ifs, count, a);
}

void lan_own_claims(const LanInterface* ifs, int count, const NetAddress& asker, unsigned scope,
                    char* ipv4_22, char* ipv6_65) {
  text_copy(ipv4_22, 22, "-");
  text_copy(ipv6_65, 65, "-");
  int v4 = claim_index(ifs, count, ADDR_FAMILY_V4, asker, 0);
  int v6 = claim_index(ifs, count, ADDR_FAMILY_V6, asker, scope);
  NetAddress a{};
  if (v4 >= 0) {
    a.family = ADDR_FAMILY_V4;
    std::memcpy(a.raw, ifs[v4].address, 4);
    to_text(a, ipv4_22, 22);
  }
  if (v6 >= 0) {
    a.family = ADDR_FAMILY_V6;
    std::memcpy(a.raw, ifs[v6].address, 16);
    to_text(a, ipv6_65, 65);
  }
}

bool lan_check_claims(const LanInterface* ifs, int count, const NetAddress& source, LanRoom* room) {
  struct Field {
    int family;
    char* text;
    size_t size;
  } fields[2] = {{ADDR_FAMILY_V4, room->ipv4, sizeof room->ipv4},
                 {ADDR_FAMILY_V6, room->ipv6, sizeof room->ipv6}};
  for (const Field& f : fields) {
    NetAddress claimed;
    // A loopback source is this computer itself, so its claims may lie outside the listed
    // prefixes, though link-local ones are still refused.
    bool kept = text_address(f.family, f.text, &claimed) &&
                (in_own_networks(ifs, count, claimed) ||
                 (lan_is_loopback(source) && !lan_is_link_local(claimed)));
    if (kept) continue;
    bool source_usable = source.family == f.family && !lan_is_link_local(source);
    if (source_usable) {
      to_text(source, f.text, f.size);
    } else {
      text_copy(f.text, f.size, "-");
    }
  }
  return std::strcmp(room->ipv4, "-") != 0 || std::strcmp(room->ipv6, "-") != 0;
}
