#pragma once
#include <cstddef>

// The machine's own addresses as others should dial them.
extern char own_ipv4[22];  // "?.?.?.?" until learned
extern char own_ipv6[65];  // empty when none

// The source address towards the IPv4 resolver address; when that is off or unrouted, the
// address of an interface (choose_local_ipv4); "?.?.?.?" when there is none.
void detect_local_ipv4(char* out22);
void detect_local_ipv6(char* out65);
// family: ADDR_FAMILY_V4 or ADDR_FAMILY_V6 (net/address_text.h). service: a host name or
// address with an optional ":port" ("[v6]:port"); port 80 without one; empty = no lookup.
int fetch_public_ip(const char* service, int family, char* out, size_t out_size);

// The public-address fetch (both families) runs on a worker thread: start logs that it
// began, poll adopts the answers (own_ipv4/own_ipv6, with their log lines) in the frame
// that sees them and is true in that frame only.
void public_address_lookup_start();
bool public_address_lookup_poll();
bool public_address_lookup_pending();
void public_address_lookup_cancel();
// Takes the services' answers as own addresses where they are usable, logging each.
void public_address_adopt(const char* v4_answer, const char* v6_answer);

// The outside services discovery talks to. Each comes from its TALVEX_* variable when that
// is set (the empty value turns that lookup off), else from the built-in default.
enum DiscoveryService {
  SERVICE_PUBLIC_IP_V4,  // TALVEX_PUBLIC_IP_V4
  SERVICE_PUBLIC_IP_V6,  // TALVEX_PUBLIC_IP_V6
  SERVICE_RESOLVER_V4,   // TALVEX_RESOLVER_V4
  SERVICE_RESOLVER_V6,   // TALVEX_RESOLVER_V6
};
// The service's value, or "" when it is turned off. Points at the environment or a constant.
const char* discovery_service(DiscoveryService which);

// Splits a service value into host and port; without a port, default_port is taken.
// False when nothing is left of the host.
bool service_endpoint(const char* value, const char* default_port, char* host96, char* port16);

// How much a local IPv6 address is worth announcing (raw, network order): -1 for loopback,
// IPv4-mapped and link-local; Teredo 10, 6to4 15, other 0-first-byte addresses 30,
// ULA 50, other global 100.
int local_ipv6_score(const unsigned char raw[16]);

// Index of the IPv4 address to announce among interface addresses (raw, network order):
// the first that is not link-local (169.254/16), else the first link-local one; loopback
// and 0.x never; -1 for none.
int choose_local_ipv4(const unsigned char (*raw)[4], int count);

// Index of the best of count addresses by that score (the first wins a tie), -1 for none.
int choose_local_ipv6(const unsigned char (*raw)[16], int count);
