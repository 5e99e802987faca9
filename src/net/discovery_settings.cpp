// Where address discovery looks: overridable per run so that tests point every lookup at
// a loopback fixture or turn it off.
#include <cstdlib>
#include <cstring>

#include "net/address_discovery.h"
#include "net/address_text.h"
#include "platform/text_copy.h"

namespace {

struct ServiceSetting {
  const char* variable;
  const char* fallback;
};

const ServiceSetting kSettings[] = {
    {"TALVEX_PUBLIC_IP_V4", "api.ipify.org"},
    {"TALVEX_PUBLIC_IP_V6", "api64.ipify.org"},
    {"TALVEX_RESOLVER_V4", "1.1.1.1"},
    {"TALVEX_RESOLVER_V6", "2606:4700:4700::1111"},
};

}  // namespace

const char* discovery_service(DiscoveryService which) {
  const ServiceSetting& s = kSettings[which];
  const char* value = std::getenv(s.variable);
  return value ? value : s.fallback;
}

bool service_endpoint(const char* value, const char* default_port, char* host96, char* port16) {
  host96[0] = '\0';
  text_copy(port16, 16, default_port);
  parse_pasted_endpoint(value, host96, port16);
  return host96[0] != '\0';
}
