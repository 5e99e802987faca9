#pragma once
#include <cstddef>

// The machine's own addresses as others should dial them.
extern char own_ipv4[22];  // "?.?.?.?" until learned
extern char own_ipv6[65];  // empty when none

void detect_local_ipv4(char* out22);
void detect_local_ipv6(char* out65);
int fetch_public_ip(const char* service, int family, char* out, size_t out_size);
void lookup_public_address();
