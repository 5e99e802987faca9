// Sending side of map transfer: a 4 MiB map to 7 clients over loopback TCP, each client
// draining its link on its own thread. Prints the wall time until every stream was taken
// by its socket and checks that
// every client got the full stream (MAPSTART, 10923 chunk lines, MAPEND).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "lobby/link_out.h"
#include "lobby/map_stream.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"

int main() {
  const int kClients = 7;
  char dir[] = "/tmp/talvex-map-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string path = std::string(dir) + "/BENCH.MAP";
  std::string bytes(MAP_MAX_BYTES, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  listen(listener, 8);

  table_init();
  std::vector<int> client_fds;
  for (int k = 1; k <= kClients; ++k) {
    int c = socket(AF_INET, SOCK_STREAM, 0);
    connect(c, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    int s = accept(listener, nullptr, nullptr);
    fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    PlayerSlot& slot = g_players.slots[k];
    slot.in_use = 1;
    slot.authed = 1;
    slot.greeted = 1;
    slot.sock = s;
    client_fds.push_back(c);
  }
  std::vector<size_t> received(kClients, 0);
  std::vector<std::thread> readers;
  for (int i = 0; i < kClients; ++i) {
    readers.emplace_back([&, i] {
      char buf[65536];
      ssize_t n;
      while ((n = recv(client_fds[i], buf, sizeof(buf), 0)) > 0) received[i] += static_cast<size_t>(n);
    });
  }

  auto start = std::chrono::steady_clock::now();
  int served = 0;
  for (int k = 1; k <= kClients; ++k) served += map_send_file(k, path.c_str()) ? 1 : 0;
  // The streams leave as the links drain: pumped the way frames pump them.
  for (bool busy = true; busy;) {
    busy = false;
    for (int k = 1; k <= kClients; ++k) {
      if (!map_stream_active(k)) continue;
      busy = true;
      if (!link_pump(k)) link_forget(k);
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (int k = 1; k <= kClients; ++k) shutdown(g_players.slots[k].sock, SHUT_WR);
  for (std::thread& t : readers) t.join();
  // MAPSTART, 10922 full chunk lines, the last one of 256 bytes (344 characters), MAPEND.
  const size_t expected = std::string("MAPSTART BENCH.MAP 4194304\n").size() + 10922 * 522 +
                          (9 + 344 + 1) + std::string("MAPEND\n").size();
  int complete = 0;
  for (size_t r : received) complete += r == expected ? 1 : 0;
  std::printf("map_send_bench: 4 MiB to %d clients in %.3f s (%d sends OK, %d streams complete)\n",
              kClients, seconds, served, complete);
  std::remove(path.c_str());
  rmdir(dir);
  return served == kClients && complete == kClients ? 0 : 1;
}
