// Connect-and-drop churn against a real console host: how fast the host absorbs
// connections that open and close at once (it accepts one per listener and frame), whether
// its open descriptors grow, how many log lines and table broadcasts the churn causes, and
// how long an honest player's chat takes to come back meanwhile. The test only proves the
// host survives such a run.
//
// Usage (root, a private network namespace is needed for the fixed lobby port):
//   build-bench/lobby_churn_bench [cycles]
#include <algorithm>
#include <atomic>
#include <sstream>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "lobby_bench_support.h"

namespace {
using Clock = std::chrono::steady_clock;

// Log lines other than the honest player's own chat.
int churn_lines(const std::string& log) {
  std::istringstream in(log);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find("<Honest> ping-") == std::string::npos ? 1 : 0;
  return n;
}

// The counts of the "-- N connections closed before greeting ..." summary lines, summed.
int summarized(const std::string& log) {
  std::istringstream in(log);
  std::string line;
  int total = 0;
  while (std::getline(in, line)) {
    size_t at = line.find("-- ");
    if (at == std::string::npos || line.find("closed before greeting") == std::string::npos) continue;
    total += std::atoi(line.c_str() + at + 3);
  }
  return total;
}
}  // namespace

int main(int argc, char** argv) {
  int cycles = argc > 1 ? std::atoi(argv[1]) : 5000;
  if (cycles < 1) cycles = 1;
  lobby_bench::quiet_services();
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
  // An honest player that talks during the churn and counts the tables it is sent.
  LinePeer honest;
  std::string line;
  if (!honest.connect("127.0.0.1", 23514, 5000) ||
      !honest.send_line("HELLO DUKE3DLOBBY/2 Honest 23513 - duke3d_w32.exe") ||
      !honest.wait_line("WELCOME", nullptr, 5000)) {
    std::fprintf(stderr, "lobby_churn_bench: the honest player did not get in\n");
    return 1;
  }
  while (honest.read_line(&line, 300)) {
  }
  int log_before = churn_lines(host.log());
  int before = open_descriptors(host.pid());
  // The honest player on its own thread: a chat line every 500 ms (a person's pace, within
  // the rate the host relays), timed until it comes back; tables and ping rounds counted.
  std::atomic<bool> churning{true};
  int tables = 0;
  int pings = 0;
  std::vector<double> latencies;
  std::thread talker([&] {
    int seq = 0;
    std::string l;
    while (churning) {
      std::string text = "ping-" + std::to_string(seq++);
      auto sent = Clock::now();
      honest.send_line("CHAT " + text);
      bool back = false;
      while (!back && honest.read_line(&l, 2000)) {
        tables += l == "PEERCLR";
        pings += l.rfind("PING ", 0) == 0;
        if (l.rfind("PING ", 0) == 0) honest.send_line("PONG " + l.substr(5));
        back = l == "CHAT Honest " + text;
      }
      if (back) latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      auto next = sent + std::chrono::milliseconds(500);
      while (churning && Clock::now() < next) {
        if (honest.read_line(&l, 20)) {
          tables += l == "PEERCLR";
          pings += l.rfind("PING ", 0) == 0;
        }
      }
    }
  });
  auto start = Clock::now();
  for (int i = 0; i < cycles; ++i) {
    LinePeer p;
    if (!p.connect(i % 2 ? "127.0.0.1" : "::1", 23514, 5000)) {
      std::fprintf(stderr, "lobby_churn_bench: connection %d failed\n", i);
      churning = false;
      talker.join();
      return 1;
    }
  }
  double sent_s = std::chrono::duration<double>(Clock::now() - start).count();
  // The summary comes a minute after the first close it counts.
  for (int waited = 0; summarized(host.log()) < cycles && waited < 90000; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  churning = false;
  talker.join();
  std::string log = host.log();
  int log_lines = churn_lines(log) - log_before;
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double q) {
    return latencies.empty() ? -1.0 : latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))];
  };
  std::printf("%d connect/close cycles sent in %.2f s\n", cycles, sent_s);
  std::printf("host log lines written meanwhile: %d (summarized closes: %d)\n", log_lines, summarized(log));
  std::printf("tables broadcast to an honest player meanwhile: %d, of which %d follow a ping round "
              "(every 3 s): %d caused otherwise\n", tables, pings, tables - pings);
  std::printf("honest chat round trip: %zu lines, median %.2f ms, p95 %.2f ms, max %.2f ms\n",
              latencies.size(), pct(0.5), pct(0.95), latencies.empty() ? -1.0 : latencies.back());
  std::printf("host descriptors: %d before, %d after\n", before, open_descriptors(host.pid()));
  return summarized(log) == cycles ? 0 : 1;
}
