// Address discovery that learns nothing until it is built.
#include "net/address_discovery.h"

#include "platform/text_copy.h"

char own_ipv4[22] = "?.?.?.?";
char own_ipv6[65] = "";

void detect_local_ipv4(char* out22) { text_copy(out22, 22, "?.?.?.?"); }
void detect_local_ipv6(char* out65) { out65[0] = '\0'; }
int fetch_public_ip(const char*, int, char* out, size_t out_size) {
  if (out_size) out[0] = '\0';
  return 0;
}
void lookup_public_address() {}
