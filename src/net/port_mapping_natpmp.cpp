#include "net/port_mapping_natpmp.h"

#include <chrono>
#include <cstring>

#include "net/address_text.h"
#include "net/natpmp_wire.h"
#include "platform/socket.h"
#include "platform/udp_probe.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kFirstWaitMs = 250;  // the RFC's first retransmission interval
constexpr int kMaxSends = 9;       // and its number of attempts

// A UDP socket on an ephemeral port with the gateway's NAT-PMP address; false when there
// is no default gateway or no socket.
bool open_to_gateway(net_socket* sock, NetAddress* gateway) {
  std::memset(gateway, 0, sizeof *gateway);
  if (!net_default_gateway_v4(gateway->raw)) return false;
  gateway->family = ADDR_FAMILY_V4;
  gateway->port = NATPMP_PORT;
  int err = 0;
  *sock = udp_bind_any(4, 0, &err);
  return *sock != NET_NO_SOCKET;
}

bool from_gateway(const NetAddress& from, const NetAddress& gateway) {
  return from.family == ADDR_FAMILY_V4 && from.port == NATPMP_PORT &&
         std::memcmp(from.raw, gateway.raw, 4) == 0;
}

// Whether a parsed answer is the one to this request: a mapping answer names our port.
bool answers(const NatpmpAnswer& answer, const unsigned char* request) {
  if (answer.opcode == NATPMP_OP_EXTERNAL || answer.result != 0) return true;
  return answer.internal_port == static_cast<uint16_t>((request[4] << 8) | request[5]);
}

// Sends the request and waits for its answer, resending after 250 ms, 500 ms, 1 s... until
// the deadline. Datagrams from anyone but the gateway, or not answering this request, are
// ignored.
bool exchange(net_socket sock, const NetAddress& gateway, const unsigned char* request,
              size_t size, uint8_t opcode, Clock::time_point deadline, NatpmpAnswer* answer) {
  int wait_ms = kFirstWaitMs;
  for (int sent = 0; sent < kMaxSends; ++sent, wait_ms *= 2) {
    if (Clock::now() >= deadline) return false;
    net_udp_send_to(sock, &gateway, request, size);
    Clock::time_point resend = Clock::now() + std::chrono::milliseconds(wait_ms);
    if (resend > deadline) resend = deadline;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(resend - Clock::now()).count();
      if (left <= 0) break;
      if (net_wait_readable(sock, static_cast<int>(left)) < 0) return false;
      unsigned char data[64];
      NetAddress from{};
      int n;
      while ((n = net_udp_receive_from(sock, data, sizeof data, &from)) >= 0) {
        if (from_gateway(from, gateway) &&
            natpmp_parse_answer(data, static_cast<size_t>(n), opcode, answer) &&
            answers(*answer, request)) {
          return true;
        }
      }
    }
  }
  return false;
}

Clock::time_point deadline_after(int budget_ms) {
  return Clock::now() + std::chrono::milliseconds(budget_ms);
}
}  // namespace

bool natpmp_external(std::string* address, int budget_ms) {
  net_socket sock = NET_NO_SOCKET;
  NetAddress gateway;
  if (!open_to_gateway(&sock, &gateway)) return false;
  unsigned char request[NATPMP_EXTERNAL_REQUEST_SIZE];
  natpmp_external_request(request);
  NatpmpAnswer answer{};
  bool ok = exchange(sock, gateway, request, sizeof request, NATPMP_OP_EXTERNAL,
                     deadline_after(budget_ms), &answer) &&
            answer.result == 0;
  net_close(sock);
  char text[65] = "";
  if (ok && addr_to_text(ADDR_FAMILY_V4, answer.external_address, text, sizeof text)) *address = text;
  return ok;
}

int natpmp_map(bool udp, int port, int lifetime_s, int budget_ms) {
  net_socket sock = NET_NO_SOCKET;
  NetAddress gateway;
  if (!open_to_gateway(&sock, &gateway)) return -1;
  Clock::time_point deadline = deadline_after(budget_ms);
  uint8_t opcode = udp ? NATPMP_OP_MAP_UDP : NATPMP_OP_MAP_TCP;
  uint16_t p16 = static_cast<uint16_t>(port);
  uint32_t lifetime = static_cast<uint32_t>(lifetime_s);
  unsigned char request[NATPMP_MAP_REQUEST_SIZE];
  natpmp_map_request(request, opcode, p16, lifetime ? p16 : 0, lifetime);
  NatpmpAnswer answer{};
  int rc = -1;
  if (exchange(sock, gateway, request, sizeof request, opcode, deadline, &answer)) rc = answer.result;
  if (rc == 0 && lifetime && answer.external_port != p16) {
    // Another external port is of no use: the other players dial the game port.
    natpmp_map_request(request, opcode, p16, 0, 0);
    exchange(sock, gateway, request, sizeof request, opcode, deadline_after(budget_ms), &answer);
    rc = 1;
  }
  net_close(sock);
  return rc;
}
