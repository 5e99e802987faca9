#pragma once
#include <cstddef>

#include "app/endpoint_text.h"
#include "platform/socket.h"

bool looks_like_ipv6(const char* text);
bool is_mapped_ipv4_text(const char* text);
// True when two peer addresses count as one source: the same IPv4 address (mapped or
// not), or IPv6 addresses in one /64, the network one subscriber gets whole.
bool same_peer_source(const char* a, const char* b);
int text_to_addr(int family, const char* text, unsigned char* out_raw);
const char* addr_to_text(int family, const unsigned char* raw, char* out, size_t out_size);
bool is_valid_ipv4(const char* text);
bool is_usable_ipv6(const char* text);
bool is_global_ipv6(const char* text);
bool is_link_local_ipv6(const char* text);
bool is_private_ipv4(const char* text);
const char* ipv6_kind_text(const char* text);
// An address of the internet at large: an IPv4 (also IPv6-mapped) outside the private,
// link-local and loopback ranges, or a global IPv6. Anything else, names included, is not.
bool is_public_address(const char* text);
// The game is given a player's private IPv4 when it knows no better address for him, and
// that reaches only players on his network. The address the lobby knows him by shows he
// is on ours when it is a private one of the same family; a public address does not, nor
// an IPv6 one (the other family: the IPv4 way to him was never tried).
bool private_ipv4_unproven(const char* lobby_address);
