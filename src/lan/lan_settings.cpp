/*
 * Reads both environment settings afresh on each call, caching nothing.
 */
#include <cstdlib>
#include <cstring>

#include "lan/lan_service.h"

bool lan_enabled() {
  const char* value = std::getenv("TALVEX_LAN");
  return !(value && std::strcmp(value, "0") == 0);
}

int lan_port() {
  const char* value = std::getenv("TALVEX_LAN_PORT");
  if (!value || !value[0]) return LAN_DEFAULT_PORT;
  char* end = nullptr;
  long port = std::strtol(value, &end, 10);
  // Trailing text voids the whole value: "4000x" gives the default port.
  return (*end == '\0' && port >= 1 && port <= 65535) ? static_cast<int>(port) : LAN_DEFAULT_PORT;
}
