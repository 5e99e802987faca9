// Conversions between address text and raw addresses, and the tests the screens and the
// lobby apply to typed, pasted and announced addresses.
#include "net/address_text.h"

#include <cstring>

#include "platform/text_copy.h"

namespace {

constexpr size_t WORK_SIZE = 128;  // longest address text considered: 127 characters

const char KIND_INVALID[] = "invalid";
const char KIND_LINK_LOCAL[] = "link-local fe80:: - only local LAN, not internet";
const char KIND_UNKNOWN[] = "unknown IPv6 type";
const char KIND_ULA[] = "ULA fc/fd - private IPv6, not public internet";
const char KIND_TEREDO[] = "Teredo 2001:0 - tunnel IPv6, often blocked";
const char KIND_GLOBAL[] = "global IPv6 - good for internet if firewall allows";
const char KIND_6TO4[] = "6to4 2002 - tunnel IPv6, often unreliable";

// Parses text as IPv6 after dropping a zone suffix ("%12", "%eth0").
bool parse_ipv6_without_zone(const char* text, unsigned char* raw16) {
  char work[WORK_SIZE];
  text_copy(work, sizeof(work), text);
  char* zone = std::strchr(work, '%');  // text_copy turns an absent text into ""
  if (zone) *zone = '\0';
  return text_to_addr(ADDR_FAMILY_V6, work, raw16) == 1;
}

}  // namespace


bool looks_like_ipv6(const char* text) {
  int colons = 0;
  for (const char* p = text; p && *p; ++p) colons += *p == ':';
  return colons >= 2;
}

bool is_mapped_ipv4_text(const char* text) {
  return text && std::strncmp(text, "::ffff:", 7) == 0 && std::strchr(text + 7, '.') != nullptr;
}

bool same_peer_source(const char* a, const char* b) {
  if (is_mapped_ipv4_text(a)) a += 7;
  if (is_mapped_ipv4_text(b)) b += 7;
  unsigned char ra[16], rb[16];
  if (looks_like_ipv6(a) && looks_like_ipv6(b) && text_to_addr(ADDR_FAMILY_V6, a, ra) == 1 &&
      text_to_addr(ADDR_FAMILY_V6, b, rb) == 1) {
    // The first 8 of the 16 bytes are the /64: 2001:db8:1:2::5 and 2001:db8:1:2::9 match,
    // 2001:db8:1:3::5 does not.
    return std::memcmp(ra, rb, 8) == 0;
  }
  return std::strcmp(a, b) == 0;
}

int text_to_addr(int family, const char* text, unsigned char* out_raw) {
  char work[WORK_SIZE];
  text_copy(work, sizeof(work), text);
  return net_text_to_raw(family, work, out_raw);
}

const char* addr_to_text(int family, const unsigned char* raw, char* out, size_t out_size) {
  if (!out || out_size == 0) return nullptr;
  return net_raw_to_text(family, raw, out, out_size) ? out : nullptr;
}

bool is_valid_ipv4(const char* text) {
  if (!text || !text[0] || std::strcmp(text, "-") == 0 || std::strcmp(text, "?.?.?.?") == 0 ||
      std::strcmp(text, "0.0.0.0") == 0) {
    return false;
  }
  unsigned char raw[4];
  return text_to_addr(ADDR_FAMILY_V4, text, raw) == 1;
}

// Wider than is_global_ipv6: link-local and ULA addresses pass too, with or without a zone.
bool is_usable_ipv6(const char* text) {
  if (!text || !text[0] || std::strcmp(text, "-") == 0 || std::strcmp(text, "::") == 0 ||
      std::strcmp(text, "::1") == 0 || std::strncmp(text, "::ffff:", 7) == 0) {
    return false;
  }
  unsigned char raw[16];
  return parse_ipv6_without_zone(text, raw);
}

bool is_global_ipv6(const char* text) {
  unsigned char raw[16];
  // The top three bits must be 001, a first byte of 0x20 to 0x3F. Teredo and 6to4 lie in that
  // range and count as global here, though ipv6_kind_text names them apart.
  return parse_ipv6_without_zone(text, raw) && (raw[0] & 0xE0) == 0x20;
}

bool is_link_local_ipv6(const char* text) {
  unsigned char raw[16];
  return parse_ipv6_without_zone(text, raw) && raw[0] == 0xFE && (raw[1] & 0xC0) == 0x80;
}

// False also for text that is no IPv4 address, so false alone does not mean public;
// is_public_address checks validity first.
bool is_private_ipv4(const char* text) {
  unsigned char raw[4];
  if (!is_valid_ipv4(text) || text_to_addr(ADDR_FAMILY_V4, text, raw) != 1) return false;
  unsigned a = raw[0];
  unsigned b = raw[1];
  return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) ||
         (a == 169 && b == 254) || a == 127;
}

bool is_public_address(const char* text) {
  if (is_mapped_ipv4_text(text)) text += 7;
  if (is_valid_ipv4(text)) return !is_private_ipv4(text);
  return is_global_ipv6(text);
}

bool private_ipv4_unproven(const char* lobby_address) {
  if (is_public_address(lobby_address)) return true;
  if (is_mapped_ipv4_text(lobby_address)) return false;
  return looks_like_ipv6(lobby_address);
}

// Returns one of the constant strings above, which the caller must not free. The tunnel ranges are
// tested before the general 2000::/3 range that contains them.
const char* ipv6_kind_text(const char* text) {
  unsigned char raw[16];
  if (!parse_ipv6_without_zone(text, raw)) return KIND_INVALID;
  unsigned b0 = raw[0], b1 = raw[1], b2 = raw[2], b3 = raw[3];
  if (b0 == 0xFE) return (b1 & 0xC0) == 0x80 ? KIND_LINK_LOCAL : KIND_UNKNOWN;
  if ((b0 & 0xFE) == 0xFC) return KIND_ULA;
  if (b0 == 0x20 && b1 == 0x01) return (b2 == 0 && b3 == 0) ? KIND_TEREDO : KIND_GLOBAL;
  if (b0 == 0x20 && b1 == 0x02) return KIND_6TO4;
  if ((b0 & 0xE0) == 0x20) return KIND_GLOBAL;
  return KIND_UNKNOWN;
}

