#include "net/port_mapping_natpmp.h"

#include <arpa/inet.h>
#include <natpmp.h>
#include <sys/select.h>

#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;

// Waits for the answer to the pending request, letting libnatpmp resend on its schedule,
// until the budget is spent.
int exchange(natpmp_t* p, natpmpresp_t* response, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return NATPMP_TRYAGAIN;
    timeval tv{};
    getnatpmprequesttimeout(p, &tv);
    long long wait_us = tv.tv_sec * 1000000LL + tv.tv_usec;
    if (wait_us > left.count() || wait_us < 0) wait_us = left.count();
    tv.tv_sec = static_cast<time_t>(wait_us / 1000000);
    tv.tv_usec = static_cast<suseconds_t>(wait_us % 1000000);
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(p->s, &fds);
    select(p->s + 1, &fds, nullptr, nullptr, &tv);
    int rc = readnatpmpresponseorretry(p, response);
    if (rc != NATPMP_TRYAGAIN) return rc;
  }
}
}  // namespace

bool natpmp_external(std::string* address, int budget_ms) {
  natpmp_t p;
  if (initnatpmp(&p, 0, 0) < 0) return false;
  auto deadline = Clock::now() + std::chrono::milliseconds(budget_ms);
  natpmpresp_t r{};
  bool ok = sendpublicaddressrequest(&p) >= 0 && exchange(&p, &r, deadline) == 0 &&
            r.type == NATPMP_RESPTYPE_PUBLICADDRESS;
  if (ok) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &r.pnu.publicaddress.addr, text, sizeof text);
    *address = text;
  }
  closenatpmp(&p);
  return ok;
}

int natpmp_map(bool udp, int port, int lifetime_s, int budget_ms) {
  natpmp_t p;
  int rc = initnatpmp(&p, 0, 0);
  if (rc < 0) return rc;
  auto deadline = Clock::now() + std::chrono::milliseconds(budget_ms);
  uint16_t p16 = static_cast<uint16_t>(port);
  rc = sendnewportmappingrequest(&p, udp ? NATPMP_PROTOCOL_UDP : NATPMP_PROTOCOL_TCP, p16,
                                 lifetime_s ? p16 : 0, static_cast<uint32_t>(lifetime_s));
  natpmpresp_t r{};
  if (rc >= 0) rc = exchange(&p, &r, deadline);
  if (rc == 0 && lifetime_s && r.pnu.newportmapping.mappedpublicport != p16) {
    // Another external port is of no use: the other players dial the game port.
    sendnewportmappingrequest(&p, udp ? NATPMP_PROTOCOL_UDP : NATPMP_PROTOCOL_TCP, p16, 0, 0);
    rc = 1;
  }
  closenatpmp(&p);
  return rc;
}
