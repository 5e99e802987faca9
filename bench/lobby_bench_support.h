#pragma once
// Shared pieces of the lobby benchmarks: the test support for real launcher processes and
// scripted peers (compiled in, each bench is one source file), and reading the time of a
// line from a launcher's TALVEX_LOG copy.
#include <ctime>
#include <sstream>
#include <string>

#include "support/launcher_process.cpp"
#include "support/line_peer.cpp"
#include "support/private_network.cpp"

namespace lobby_bench {
// Milliseconds since local midnight, the clock of the log's "HH:MM:SS.mmm" stamps.
inline long now_ms_of_day() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 1000L + ts.tv_nsec / 1000000L;
}

// The stamp of the first log line containing needle, -1 when there is none.
inline long log_time_of(const std::string& log, const std::string& needle) {
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(needle) == std::string::npos || line.size() < 12) continue;
    int h = 0, m = 0, s = 0, ms = 0;
    if (std::sscanf(line.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms) != 4) continue;
    return ((h * 60L + m) * 60L + s) * 1000L + ms;
  }
  return -1;
}

inline void quiet_services() {
  for (const char* v : {"TALVEX_PUBLIC_IP_V4", "TALVEX_PUBLIC_IP_V6", "TALVEX_RESOLVER_V4",
                        "TALVEX_RESOLVER_V6", "TALVEX_IRC_SERVER", "TALVEX_IRC_PORT", "TALVEX_WINE"}) {
    setenv(v, "", 1);
  }
}
}  // namespace lobby_bench
