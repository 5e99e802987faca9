#pragma once
// Which addresses are on a directly attached network, from the interfaces' prefixes: the
// host answers only such askers, and the asker lists only such claimed addresses.
#include "lan/lan_wire.h"
#include "platform/lan_socket.h"

bool lan_in_prefix(const LanInterface& ifc, const NetAddress& address);
bool lan_is_link_local(const NetAddress& address);  // fe80::/10
bool lan_is_loopback(const NetAddress& address);    // 127/8, ::1

// Loopback (this computer), IPv6 link-local, or inside one of the interfaces' prefixes.
bool lan_on_attached_network(const LanInterface* ifs, int count, const NetAddress& address);

// The host's own addresses for an answer to the asker (who wrote from scope on IPv6):
// per family the interface address on the asker's network, else one on the interface the
// query came in by, else the first one; "-" when the family has none. Link-local IPv6
// addresses are never claimed (they mean nothing without a scope).
void lan_own_claims(const LanInterface* ifs, int count, const NetAddress& asker, unsigned scope,
                    char* ipv4_22, char* ipv6_65);

// The asker's check of a room heard from source: a claimed address outside the asker's
// own networks is replaced by the source address of that family (or "-"). False when the
// room is left without any address.
bool lan_check_claims(const LanInterface* ifs, int count, const NetAddress& source, LanRoom* room);
