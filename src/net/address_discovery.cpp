// The machine's own addresses: the local ones from the system, the public ones from the
// public-address service.
#include "net/address_discovery.h"

#include <cstring>

#include "app/message_log.h"
#include "net/address_text.h"
#include "net/socket_ops.h"
#include "platform/text_copy.h"

char own_ipv4[22] = "?.?.?.?";
char own_ipv6[65] = "";

namespace {

constexpr int kMaxInterfaceAddresses = 64;

// Edits in place, so the text must be the caller's own buffer: "fe80::1%eth0" becomes "fe80::1".
void cut_at_zone(char* text) {
  char* percent = std::strchr(text, '%');
  if (percent) *percent = '\0';
}

// Asks the system which source address it would use towards target:53 (a UDP connect
// sends nothing) and writes it as text. False when any step fails.
bool probe_source_address(int family, const char* target, char* out, size_t out_size) {
  char host[96], port[16];
  if (!service_endpoint(target, "53", host, port)) return false;
  NetAddressList list{};
  // An empty list counts as failure because the first item is used below.
  if (net_resolve(host, port, family == ADDR_FAMILY_V4 ? 4 : 6, &list) != 0 || list.count == 0) {
    return false;
  }
  NetAddress local{};
  return net_source_address(&list.items[0], &local) &&
         addr_to_text(family, local.raw, out, out_size) != nullptr;
}

bool acceptable_probe_ipv6(const char* text) {
  return std::strncmp(text, "::ffff:", 7) != 0 && std::strcmp(text, "::") != 0 &&
         std::strcmp(text, "::1") != 0;
}

}  // namespace

// The order of the tests matters: Teredo (2001:0::/32) and 6to4 (2002::/16) lie inside 2000::/3,
// so they must be matched before the test that gives 100. 2001:db8::1 has 0x0d as its third byte,
// misses the Teredo test and scores 100.
int local_ipv6_score(const unsigned char raw[16]) {
  static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static const unsigned char mapped_prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(raw, loopback, 16) == 0) return -1;
  if (std::memcmp(raw, mapped_prefix, 12) == 0) return -1;
  // The mask keeps the top two bits of the second byte, so fe80 through febf match.
  if (raw[0] == 0xfe && (raw[1] & 0xc0) == 0x80) return -1;
  if (raw[0] == 0x20 && raw[1] == 0x01 && raw[2] == 0 && raw[3] == 0) return 10;
  if (raw[0] == 0x20 && raw[1] == 0x02) return 15;
  if ((raw[0] & 0xfe) == 0xfc) return 50;
  if ((raw[0] & 0xe0) == 0x20) return 100;
  return 30;
}

// Starting at -1 with a strict comparison drops addresses that score -1 and lets the first of
// equals win: scores -1, 50, 100, 100 give index 2.
int choose_local_ipv6(const unsigned char (*raw)[16], int count) {
  int best = -1;
  int best_score = -1;
  for (int i = 0; i < count; ++i) {
    int score = local_ipv6_score(raw[i]);
    if (score > best_score) {
      best = i;
      best_score = score;
    }
  }
  return best;
}

void detect_local_ipv4(char* out22) {
  text_copy(out22, 22, "?.?.?.?");
  const char* resolver = discovery_service(SERVICE_RESOLVER_V4);
  if (resolver[0] == '\0') return;
  char text[22];
  if (probe_source_address(ADDR_FAMILY_V4, resolver, text, sizeof(text))) text_copy(out22, 22, text);
}

// Prefers the best-scored interface address and asks for the system's source choice only when no
// address scores above -1 or its conversion to text fails. out65 must hold 65 bytes and stays
// empty when both ways fail.
void detect_local_ipv6(char* out65) {
  out65[0] = '\0';
  unsigned char raw[kMaxInterfaceAddresses][16];
  int count = net_interface_ipv6(raw, kMaxInterfaceAddresses);
  int best = choose_local_ipv6(raw, count);
  char text[65];
  if (best >= 0 && addr_to_text(ADDR_FAMILY_V6, raw[best], text, sizeof(text))) {
    cut_at_zone(text);
    text_copy(out65, 65, text);
    return;
  }
  // No scored candidate: let the system name the source it would use. A link-local
  // address found this way is taken as it is.
  const char* targets[2] = {discovery_service(SERVICE_RESOLVER_V6), "ff02::1"};
  for (const char* target : targets) {
    if (target[0] == '\0') continue;
    if (!probe_source_address(ADDR_FAMILY_V6, target, text, sizeof(text))) continue;
    cut_at_zone(text);
    if (!acceptable_probe_ipv6(text)) continue;
    text_copy(out65, 65, text);
    return;
  }
}

// Each family is judged by itself, and an unusable answer leaves own_ipv4 or own_ipv6 as it was.
// An empty IPv6 answer adds no log line.
void public_address_adopt(const char* v4_answer, const char* v6_answer) {
  char v6[96];
  // Copied because the zone is cut off in place and the answer is const.
  text_copy(v6, sizeof(v6), v6_answer);
  if (is_valid_ipv4(v4_answer)) {
    chat_log_add("-- public IPv4 detected: %s --", v4_answer);
    text_copy(own_ipv4, sizeof(own_ipv4), v4_answer);
  } else {
    chat_log_add("!! could not fetch public IPv4 — using LAN IPv4 (online play won't work across networks!)");
  }
  if (v6[0] == '\0') return;
  // The test ignores a zone, so an address with one passes and is cut before it is shown and
  // stored. An IPv4 answer, or an IPv6 one outside 2000::/3 such as fd00::1, is only logged.
  if (is_global_ipv6(v6)) {
    cut_at_zone(v6);
    chat_log_add("-- public IPv6 detected: %s --", v6);
    text_copy(own_ipv6, sizeof(own_ipv6), v6);
  } else {
    chat_log_add("-- ipify returned non-IPv6 (%s), keeping LAN ipv6 --", v6);
  }
}
