// Connect-and-drop churn against a real console host: how fast the host absorbs
// connections that open and close at once (it accepts one per listener and frame), and
// whether its open descriptors grow. The test only proves the host survives such a run.
//
// Usage (root, a private network namespace is needed for the fixed lobby port):
//   build-bench/lobby_churn_bench [cycles]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/launcher_process.cpp"
#include "support/line_peer.cpp"
#include "support/private_network.cpp"

int main(int argc, char** argv) {
  int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (cycles < 1) cycles = 1;
  PrivateNetwork net;
  if (!net.ok()) {
    std::fprintf(stderr, "lobby_churn_bench: private network namespaces are refused (run as root)\n");
    return 1;
  }
  LauncherProcess host;
  if (!host.start({"host", "duke3d_w32.exe", "-name", "Hal"}) ||
      !host.wait_log("*** HOSTING ON :23514", 10000)) {
    std::fprintf(stderr, "lobby_churn_bench: the host did not start\n%s", host.log().c_str());
    return 1;
  }
  auto seen = [&] {
    return host.count_log("*** JOINING DROPPED ***") + host.count_log("-- REJECTED: lobby full --");
  };
  int before = open_descriptors(host.pid());
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < cycles; ++i) {
    LinePeer p;
    if (!p.connect(i % 2 ? "127.0.0.1" : "::1", 23514, 5000)) {
      std::fprintf(stderr, "lobby_churn_bench: connection %d failed\n", i);
      return 1;
    }
  }
  double sent_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int waited = 0; seen() < cycles && waited < 600000; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  double all_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d connect/drop cycles: sent in %.2f s, all handled by the host in %.2f s (%.0f per s)\n",
              cycles, sent_s, all_s, seen() / all_s);
  std::printf("host descriptors: %d before, %d after; cycles seen: %d\n", before,
              open_descriptors(host.pid()), seen());
  return seen() == cycles ? 0 : 1;
}
