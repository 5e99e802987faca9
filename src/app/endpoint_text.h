#pragma once

// "[2001:db8::1]" -> "2001:db8::1"; any other text stays as it is.
void strip_brackets(char* text);

// Splits a typed or pasted "host", "host:port", "[v6]" or "[v6]:port" (blanks around it
// and anything from the first line break on are ignored). A bare IPv6 address with
// several colons is all host. Writes only what it found: the host into a 96-byte buffer,
// the port into a 16-byte buffer.
void parse_pasted_endpoint(const char* pasted, char* out_host96, char* out_port16);
