#pragma once
// The last steps of every UDP socket the launcher opens on Windows, and the adapter list
// that the address and LAN code both read.
#include <winsock2.h>
#include <iphlpapi.h>

#include <string>

// Makes the socket non-blocking, keeps ICMP "port unreachable" from showing up as failed
// receives, and binds it to every address of its family at the port. On failure *error
// gets the Winsock code and the socket is closed.
bool udp_bind_any_or_close(SOCKET s, int af, int port, int* error);

// The system's adapters for the family (AF_UNSPEC for both), held in *buffer; null when the
// list cannot be read.
IP_ADAPTER_ADDRESSES* adapter_list(ULONG family, std::string* buffer);
