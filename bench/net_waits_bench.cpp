// How long the bounded network waits take, which the tests only require to end: a refused
// connect's verdict, a 350 ms connect wait against a full accept queue, sending to a peer
// that never reads (gives up after its retry window), and the public-address lookup
// against a service that never answers (its receive time-out). Loopback only.
//
// Usage: build-bench/net_waits_bench [rounds]
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "net/address_discovery.h"
#include "net/address_text.h"
#include "net/http_stub.h"
#include "net/socket_io.h"
#include "net/socket_ops.h"

namespace {

// Times four network waits on loopback and prints the median, minimum and maximum of each. Every
// scenario builds its own sockets or stub, wraps just the waiting call in `ms_of`, and cleans up
// outside the timed part. `report` repeats a scenario for the requested rounds, so no connection
// carries over from one round to the next.
double ms_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

NetAddress loopback_v4(int port) {
  NetAddress addr = {};
  addr.family = ADDR_FAMILY_V4;
  text_to_addr(ADDR_FAMILY_V4, "127.0.0.1", addr.raw);
  addr.port = static_cast<uint16_t>(port);
  return addr;
}

double refused_connect() {
  // Port 0 lets the system choose a free port. Closing the listener then leaves a port where
  // nothing listens, so the connect is refused.
  net_socket l = net_listen_tcp(ADDR_FAMILY_V4, 0, nullptr);
  NetAddress addr = loopback_v4(net_local_port(l));
  net_close(l);
  net_socket s = net_tcp_socket(ADDR_FAMILY_V4, nullptr);
  double ms = ms_of([&] {
    int err = 0;
    // A refusal may already come from `net_connect_start`; the wait is needed only when the
    // connect is still in progress.
    if (net_connect_start(s, &addr, &err) == 0) net_wait_connect(s, 3000, &err);
  });
  net_close(s);
  return ms;
}

// A listener with backlog 0 that never accepts; connections beyond its queue hang.
double silent_connect_wait() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  listen(fd, 0);
  NetAddress addr = loopback_v4(net_local_port(fd));
  std::vector<net_socket> held;
  double ms = -1;
  // Fills the accept queue by trial, because the number of connections it takes isn't assumed.
  // Each probe stays open in `held` so that its place remains occupied. If none of the 16 hangs,
  // the result stays -1.
  for (int i = 0; i < 16 && ms < 0; ++i) {
    int err = 0;
    net_socket s = net_tcp_socket(ADDR_FAMILY_V4, &err);
    held.push_back(s);
    // Only a wait that returns 0 with the timed-out code shows a connection still pending; any
    // other outcome moves on to the next probe.
    if (net_connect_start(s, &addr, &err) != 0 || net_wait_connect(s, 200, &err) != 0 ||
        err != net_code_timed_out()) {
      continue;
    }
    // Waits again on the same pending socket, so the 200 ms probe isn't part of the figure.
    ms = ms_of([&] { net_wait_connect(s, 350, &err); });
  }
  for (net_socket s : held) net_close(s);
  close(fd);
  return ms;
}

double send_to_non_reader() {
  net_socket l = net_listen_tcp(ADDR_FAMILY_V4, 0, nullptr);
  NetAddress addr = loopback_v4(net_local_port(l));
  net_socket c = net_tcp_socket(ADDR_FAMILY_V4, nullptr);
  int small = 4096;
  // Small buffers at both ends leave little room for unread data, so the sender stalls early.
  setsockopt(c, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  int err = 0;
  if (net_connect_start(c, &addr, &err) == 0) net_wait_connect(c, 2000, &err);
  net_socket peer = NET_NO_SOCKET;
  for (int i = 0; i < 200 && peer < 0; ++i) {
    peer = net_accept(l, nullptr, 0);
    if (peer < 0) net_wait_connect(c, 5, nullptr);
  }
  setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  // 8 << 20 is 8388608 bytes, far beyond the 4096 requested for each buffer, so the send can't
  // finish by buffering alone. The peer stays open until the timing ends, since closing it would
  // end the send for another reason.
  std::vector<char> big(8 << 20, 'b');
  double ms = ms_of([&] { net_send_all(c, big.data(), static_cast<int>(big.size())); });
  net_close(peer);
  net_close(c);
  net_close(l);
  return ms;
}

double fetch_from_silent_service() {
  // The stub holds the connection for 60 s, so a result near 60000 ms would mean that the hold,
  // not the lookup's own time-out, ended the wait.
  HttpStub stub("", false, /*silent=*/true, /*hold_ms=*/60000);
  char out[64];
  return ms_of([&] { fetch_public_ip(stub.endpoint().c_str(), ADDR_FAMILY_V4, out, sizeof out); });
}

void report(const char* what, const std::function<double()>& measure, int rounds) {
  std::vector<double> v;
  for (int i = 0; i < rounds; ++i) v.push_back(measure());
  std::sort(v.begin(), v.end());
  // With an even number of rounds this takes the upper of the two middle values: for 4 rounds,
  // index 2, the third smallest.
  std::printf("%-44s median %8.1f ms   min %8.1f   max %8.1f\n", what, v[v.size() / 2], v.front(),
              v.back());
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  // Non-numeric text gives 0 from atoi. At least one round is required, because `report` reads the
  // first and last elements of its results.
  if (rounds < 1) rounds = 1;
  report("refused connect, verdict", refused_connect, rounds);
  report("connect wait of 350 ms, full accept queue", silent_connect_wait, rounds);
  report("send to a peer that never reads, give-up", send_to_non_reader, rounds);
  report("public address, silent service, give-up", fetch_from_silent_service, rounds);
  return 0;
}
