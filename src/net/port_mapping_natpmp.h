#pragma once
#include <string>

// NAT-PMP (RFC 6886) through libnatpmp, for routers that speak it instead of UPnP-IGD.
// Every call sends to the default gateway and waits at most budget_ms; it runs on the
// port-mapping worker only.

// The gateway's external IPv4 address; false when none answered in time.
bool natpmp_external(std::string* address, int budget_ms);

// Maps (lifetime > 0) or removes (lifetime 0) port on the same external port. Returns
// 0, or the NAT-PMP result code / a negative libnatpmp error.
int natpmp_map(bool udp, int port, int lifetime_s, int budget_ms);
