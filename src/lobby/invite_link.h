#pragma once
#include <cstddef>

// Invite links: talvex://join/<address>[:<port>], IPv6 in brackets, the port 23514 when
// none is given. A link comes from a stranger, so it carries an address and a port and
// nothing else: anything more (a query, a password, a path, another action, a host name)
// refuses the whole link, and the refusal names what it refused.

constexpr size_t INVITE_LINK_MAX = 128;

struct InviteTarget {
  char address[96];  // IPv4, or IPv6 without its brackets
  char port[16];     // digits, 1 to 65535
};

// True when the text starts with the link's scheme (any case, blanks before it allowed):
// it is meant as a link and must parse as one or be refused.
bool invite_link_claims(const char* text);

// Reads a link (blanks and line breaks around it are allowed); on refusal fills error
// with one printable sentence naming what was refused and returns false.
bool invite_link_parse(const char* text, InviteTarget* out, char* error, size_t error_size);

// The link for an address (IPv6 without brackets) and a port; false when the address is
// none this parser would take back, or the link does not fit.
bool invite_link_make(const char* address, int port, char* out, size_t size);
