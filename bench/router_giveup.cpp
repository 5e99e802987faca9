// How long the port-mapping worker takes to give up when no router answers (it must stay
// under 2 s): median of 5 attempts, from the request to its "no router" log line. Runs in
// a private network namespace whose default gateway sits behind an unconnected veth pair,
// so the searches leave nowhere and nothing answers.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "net/port_mapping.h"

int main() {
  if (unshare(CLONE_NEWNET) != 0) {
    std::printf("router_giveup: skipped (no private network namespace)\n");
    return 0;
  }
  if (std::system("ip link add d0 type veth peer name d1 && ip link set d0 up && "
                  "ip link set d1 up && ip link set lo up && ip addr add 10.99.0.1/24 dev d0 && "
                  "ip route add default via 10.99.0.2 dev d0") != 0) {
    std::printf("router_giveup: skipped (could not set up the dead-end route)\n");
    return 0;
  }
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    auto start = std::chrono::steady_clock::now();
    port_mapping_start(23513, 0);
    char line[200] = "";
    while (!port_mapping_take_line(line, sizeof line)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    if (!std::strstr(line, "no UPnP or NAT-PMP router answered")) {
      std::printf("router_giveup: unexpected line: %s\n", line);
      return 1;
    }
  }
  std::sort(ms.begin(), ms.end());
  std::printf("router_giveup: median %.0f ms, worst %.0f ms (limit 2000 ms)\n", ms[2], ms[4]);
  return ms[4] < 2000 ? 0 : 1;
}
