#pragma once
#include <string>

// NAT-PMP (RFC 6886), for routers that speak it instead of UPnP-IGD. Every call sends to
// the default gateway and waits at most budget_ms, resending on the RFC's schedule (250 ms,
// then doubling); it runs on the port-mapping worker only. Only answers from the gateway's
// NAT-PMP port are taken.

// The gateway's external IPv4 address; false when none answered in time.
bool natpmp_external(std::string* address, int budget_ms);

// Maps (lifetime > 0) or removes (lifetime 0) port on the same external port. Returns 0,
// the gateway's result code (> 0; 1 also when it offered another external port), or -1
// when no gateway answered.
int natpmp_map(bool udp, int port, int lifetime_s, int budget_ms);
