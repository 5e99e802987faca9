// IRC against a real ngircd on loopback, in process, on the real clock.
// 1. Reconnect: the session sits in its channels hosting a room; the server is stopped and
//    started again on the same port once the session has planned its next attempt. Reported:
//    the delay still to run when the server was back, and the time from the server being
//    back to an observer seeing the room announced again with all lobby channels joined
//    (goal: within that delay plus 2 s).
// 2. Idle CPU of a registered session over N seconds (default 60), polled every 16 ms as the
//    frame loop does: plain, then TLS (test CA made with the openssl command line).
//
//   cmake -S . -B build-bench -DTALVEX_BENCH=ON && cmake --build build-bench -j2 --target irc_reconnect_bench
//   build-bench/irc_reconnect_bench [idle_seconds]
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/settings.h"
#include "irc/irc_ops.h"
#include "irc/irc_session.h"
#include "irc/ngircd_server.cpp"  // bench executables are built from one file each
#include "irc/server_child.cpp"
#include "irc/test_ca.cpp"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/clock.h"
#include "platform/text_copy.h"
#include "support/launcher_process.cpp"
#include "support/line_peer.cpp"

namespace {
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

bool lobbies_joined() {
  return g_irc.state == IRC_IN_CHANNEL && g_irc.lobby_joined[0] && g_irc.lobby_joined[1] && g_irc.lobby_joined[2];
}

bool poll_until(bool (*done)(), double limit_s) {
  Clock::time_point start = Clock::now();
  while (seconds_since(start) < limit_s) {
    irc_poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  return false;
}

void point_at(int port, int tls) {
  text_copy(g_settings.irc_server, sizeof g_settings.irc_server, "127.0.0.1");
  text_copy(g_settings.irc_port, sizeof g_settings.irc_port, std::to_string(port).c_str());
  g_settings.irc_tls = tls;
}

double thread_cpu_s() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int reconnect_bench() {
  NgircdServer ngircd;
  if (!ngircd.start()) return std::printf("ngircd did not start\n"), 1;
  point_at(ngircd.port(), 0);
  g_app.screen = IRC_LOBBY;
  g_lobby.hosting = 1;
  g_app.return_to_irc = 1;
  g_lobby.lobby_port = 23514;
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.5");
  irc_connect();
  if (!poll_until(lobbies_joined, 20)) return std::printf("no channels at first\n"), 1;
  ngircd.restart();  // stops and starts; the session notices the close on its next poll
  // The session learns of the loss only now; wait for its plan, then count from here.
  if (!poll_until([] { return irc_reconnect_seconds_left() > 0; }, 10)) return std::printf("no plan\n"), 1;
  Clock::time_point back = Clock::now();
  double delay_left = (static_cast<double>(g_irc.reconnect_at_ms) - static_cast<double>(clock_ms())) / 1000.0;
  LinePeer observer;
  if (!observer.connect("127.0.0.1", ngircd.port())) return 1;
  observer.send_line("NICK Watcher", "\r\n");
  observer.send_line("USER w 0 * :w", "\r\n");
  observer.wait_line(":irc.test.local 001");
  observer.send_line("JOIN #duke3d-rooms", "\r\n");
  std::atomic<bool> seen{false};
  std::thread reader([&] {
    std::string line;
    Clock::time_point start = Clock::now();
    while (!seen && seconds_since(start) < 60) {
      if (observer.read_line(&line, 200) && line.find("PRIVMSG #duke3d-rooms :!ROOM 203.0.113.5") != std::string::npos) {
        seen = true;
      }
    }
  });
  Clock::time_point start = Clock::now();
  while (!(seen && lobbies_joined()) && seconds_since(start) < 60) {
    irc_poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  double took = seconds_since(back);
  reader.join();
  std::printf("reconnect: server back with %.2f s of the delay left; rejoined and room re-announced after %.2f s"
              " (goal %.2f s)%s\n",
              delay_left, took, delay_left + 2.0, seen ? "" : "  [NOT SEEN]");
  irc_disconnect();
  return seen ? 0 : 1;
}

double idle_cpu(int port, int tls, int seconds) {
  point_at(port, tls);
  irc_connect();
  if (!poll_until(lobbies_joined, 20)) return -1;
  double cpu0 = thread_cpu_s();
  Clock::time_point start = Clock::now();
  while (seconds_since(start) < seconds) {
    irc_poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  double cpu = thread_cpu_s() - cpu0;
  irc_disconnect();
  return cpu;
}
}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  int rc = reconnect_bench();
  TestCa ca;
  if (!ca.make()) return std::printf("openssl could not make a CA\n"), 1;
  setenv("TALVEX_IRC_CA", ca.ca_file().c_str(), 1);
  NgircdServer ngircd;
  ngircd.use_tls(ca.cert_file(), ca.key_file(), ca.dir() + "/dh.pem");
  if (!ngircd.start()) return std::printf("ngircd did not start\n"), 1;
  g_lobby.hosting = 0;
  double plain = idle_cpu(ngircd.port(), 0, seconds);
  double tls = idle_cpu(ngircd.tls_port(), 1, seconds);
  std::printf("idle session over %d s: plain %.3f s CPU (%.3f%%), TLS %.3f s CPU (%.3f%%)\n", seconds, plain,
              100.0 * plain / seconds, tls, 100.0 * tls / seconds);
  return rc;
}
