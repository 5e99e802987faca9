// Launch latency: eight launchers on eight hosts in network namespaces (a host and seven
// console joins, which mark themselves ready). The host types "go", the last READY of the
// match; the figure is the time until the game process runs on all eight, read from the
// moment each stand-in game wrote its argument file. Repeated in the same lobby.
//
// Usage (root, namespaces needed): build-bench/launch_latency [rounds]
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The bench links the launcher's libraries only; the test helpers come in as sources.
#include "support/launcher_process.cpp"
#include "support/match_lan.cpp"
#include "support/netns_lan.cpp"

namespace {

double now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double mtime_ms(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtim.tv_sec * 1000.0 + st.st_mtim.tv_nsec / 1e6;
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t mid = v.size() / 2;
  return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (rounds < 1) rounds = 1;
  MatchLan m;
  std::string why;
  if (!m.start(8, "10.77.0.1", &why)) {
    std::fprintf(stderr, "launch_latency: %s\n", why.c_str());
    return 1;
  }
  usleep(500000);  // let the joins' READY lines settle
  std::vector<double> latencies;
  for (int round = 1; round <= rounds; ++round) {
    double start = now_ms();
    m.host().type("go\n");
    if (!m.wait_all("*** GAME ENDED.", round)) {
      std::fprintf(stderr, "round %d: not every game ended\n", round);
      return 1;
    }
    double last_start = 0;
    for (int i = 0; i < 8; ++i) {
      last_start = std::max(last_start, mtime_ms(m.game_dir(i) + "/test_game_args.txt"));
    }
    latencies.push_back(last_start - start);
    std::printf("round %d: %.1f ms\n", round, last_start - start);
    usleep(200000);
  }
  std::printf("launch latency, %d instances, %d rounds: median %.1f ms, min %.1f, max %.1f\n", 8,
              rounds, median_of(latencies), *std::min_element(latencies.begin(), latencies.end()),
              *std::max_element(latencies.begin(), latencies.end()));
  m.finish();
  return 0;
}
