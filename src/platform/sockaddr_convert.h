/*
 * Translates IPv4 and IPv6 addresses in both directions. Ports are in host order in NetAddress and
 * in network order in a sockaddr, while the address bytes are copied unchanged.
 */
#pragma once
// Between the system's socket addresses and NetAddress; shared by both platform folders,
// each of which includes its own socket headers first.
#include <cstring>

#include "platform/socket.h"

namespace sockaddr_convert {

// The ADDR_FAMILY values are fixed, but AF_INET6 differs between systems (10 on Linux, 23 on
// Windows), so the two can't be mixed.
inline int native_family(int family) {
  if (family == ADDR_FAMILY_V4) return AF_INET;
  if (family == ADDR_FAMILY_V6) return AF_INET6;
  return -1;
}

// Any family but ADDR_FAMILY_V6 is written as IPv4. The returned length is the one bind expects
// for that family.
inline socklen_t to_sockaddr(const NetAddress* addr, sockaddr_storage* ss) {
  std::memset(ss, 0, sizeof(*ss));
  if (addr->family == ADDR_FAMILY_V6) {
    sockaddr_in6* s6 = reinterpret_cast<sockaddr_in6*>(ss);
    s6->sin6_family = AF_INET6;
    s6->sin6_port = htons(addr->port);
    std::memcpy(&s6->sin6_addr, addr->raw, 16);
    return sizeof(sockaddr_in6);
  }
  sockaddr_in* s4 = reinterpret_cast<sockaddr_in*>(ss);
  s4->sin_family = AF_INET;
  s4->sin_port = htons(addr->port);
  std::memcpy(&s4->sin_addr, addr->raw, 4);
  return sizeof(sockaddr_in);
}

// On false, out is left zeroed. An IPv6 scope id is not carried over.
inline bool from_sockaddr(const sockaddr* sa, NetAddress* out) {
  std::memset(out, 0, sizeof(*out));
  if (sa->sa_family == AF_INET) {
    const sockaddr_in* s4 = reinterpret_cast<const sockaddr_in*>(sa);
    out->family = ADDR_FAMILY_V4;
    std::memcpy(out->raw, &s4->sin_addr, 4);
    out->port = ntohs(s4->sin_port);
    return true;
  }
  if (sa->sa_family == AF_INET6) {
    const sockaddr_in6* s6 = reinterpret_cast<const sockaddr_in6*>(sa);
    out->family = ADDR_FAMILY_V6;
    std::memcpy(out->raw, &s6->sin6_addr, 16);
    out->port = ntohs(s6->sin6_port);
    return true;
  }
  return false;
}

// The unspecified address of the family at the port.
inline socklen_t any_address(int af, int port, sockaddr_storage* ss) {
  NetAddress any{};
  any.family = af == AF_INET6 ? ADDR_FAMILY_V6 : ADDR_FAMILY_V4;
  any.port = static_cast<uint16_t>(port);
  return to_sockaddr(&any, ss);
}

}  // namespace sockaddr_convert
