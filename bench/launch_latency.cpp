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
#include <memory>
#include <string>
#include <vector>

// The bench links the launcher's libraries only; the test helpers come in as sources.
#include "support/launcher_process.cpp"
#include "support/netns_lan.cpp"

namespace {

const int kPlayers = 8;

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

std::string test_game_path() {
  std::string bin = launcher_binary();
  return bin.substr(0, bin.rfind('/')) + "/test_game";
}

std::string install_game(const LauncherProcess& p) {
  std::string game_dir = p.dir() + "/game";
  mkdir(game_dir.c_str(), 0755);
  if (symlink(test_game_path().c_str(), (game_dir + "/duke3d").c_str()) != 0) return "";
  FILE* grp = fopen((game_dir + "/DUKE3D.GRP").c_str(), "wb");
  if (grp) fclose(grp);
  return game_dir + "/duke3d";
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  NetnsLan lan;
  std::string why;
  if (!lan.create(kPlayers, &why)) {
    std::fprintf(stderr, "launch_latency: %s\n", why.c_str());
    return 1;
  }
  const char* names[] = {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal"};
  std::vector<std::unique_ptr<LauncherProcess>> players;
  for (int i = 0; i < kPlayers; ++i) {
    players.push_back(std::make_unique<LauncherProcess>());
    LauncherProcess& p = *players.back();
    std::string exe = install_game(p);
    std::vector<std::string> args =
        i == 0 ? std::vector<std::string>{"host", exe, "-name", names[i]}
               : std::vector<std::string>{"join", "10.77.0.1", exe, "-name", names[i]};
    p.start(args, {}, lan.wrapper(i + 1));
    if (i == 0 && !p.wait_log("*** HOSTING ON", 5000)) {
      std::fprintf(stderr, "host did not start\n%s", p.log().c_str());
      return 1;
    }
  }
  LauncherProcess& host = *players[0];
  for (int i = 1; i < kPlayers; ++i) {
    if (!host.wait_log(std::string("*** ") + names[i] + " JOINED", 10000)) {
      std::fprintf(stderr, "%s did not join\n%s", names[i], host.log().c_str());
      return 1;
    }
  }
  usleep(500000);  // let the joins' READY lines settle
  std::vector<double> latencies;
  for (int round = 1; round <= rounds; ++round) {
    double start = now_ms();
    host.type("go\n");
    double last_start = 0;
    bool all = true;
    for (auto& p : players) {
      bool ended = false;
      for (int waited = 0; waited < 20000 && !ended; waited += 10) {
        ended = p->count_log("*** GAME ENDED.") >= round;
        if (!ended) usleep(10000);
      }
      all = all && ended;
      last_start = std::max(last_start, mtime_ms(p->dir() + "/game/test_game_args.txt"));
    }
    if (!all) {
      std::fprintf(stderr, "round %d: not every game ended\n", round);
      return 1;
    }
    latencies.push_back(last_start - start);
    std::printf("round %d: %.1f ms\n", round, last_start - start);
    usleep(200000);
  }
  std::sort(latencies.begin(), latencies.end());
  size_t mid = latencies.size() / 2;
  double median = latencies.size() % 2 ? latencies[mid] : (latencies[mid - 1] + latencies[mid]) / 2;
  std::printf("launch latency over %d rounds, %d instances: median %.1f ms, min %.1f, max %.1f\n",
              rounds, kPlayers, median, latencies.front(),
              latencies.back());
  host.type("quit\n");
  host.stop(0, 5000);
  for (int i = 1; i < kPlayers; ++i) players[i]->stop(15, 5000);
  return 0;
}
