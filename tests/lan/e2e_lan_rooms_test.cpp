// Rooms on the local network between real launchers in network namespaces on one bridge.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "lan/lan_wire.h"
#include "support/lan_rooms_asker.h"
#include "support/launcher_process.h"
#include "support/line_peer.h"
#include "support/netns_lan.h"
#include "support/wait_until.h"

namespace {
constexpr int kLanPort = 23515;
const char kLanOn[] = "TALVEX_LAN=1";  // test processes start with it off

std::unique_ptr<LauncherProcess> start_host(const std::vector<std::string>& args,
                                            const std::vector<std::string>& wrapper) {
  auto host = std::make_unique<LauncherProcess>();
  EXPECT_TRUE(host->start(args, {kLanOn}, wrapper));
  EXPECT_TRUE(host->wait_log("*** HOSTING ON", 8000)) << host->log();
  return host;
}
}  // namespace

// On the bridge: host 1 with IPv4 and IPv6, host 2 IPv6 only with a password, two hosts
// side by side on host 3, the asker on host 4; a fifth host one router away.
TEST(E2eLanRooms, HostsOnTheLinkAreListedAndOneHopAwayAreNot) {
  NetnsLan lan;
  std::string why;
  if (!lan.create(4, &why)) GTEST_SKIP() << why;
  ASSERT_TRUE(lan.add_routed_host(&why)) << why;
  ASSERT_TRUE(lan.remove_ipv4(2));
  auto ann = start_host({"host", "duke3d", "-name", "Ann"}, lan.wrapper(1));
  auto bob = start_host({"host", "eduke32", "-name", "Bob", "-password", "pw"}, lan.wrapper(2));
  auto cy = start_host({"host", "duke3d", "-name", "Cy"}, lan.wrapper(3));
  auto di = start_host({"host", "duke3d", "-name", "Di Two", "-lobby-port", "24000", "-port", "24001"},
                       lan.wrapper(3));
  auto eve = start_host({"host", "duke3d", "-name", "Eve"}, lan.routed_wrapper());

  int status = -1;
  std::string out = rooms_on(lan, 4, &status);
  EXPECT_EQ(status, 0);
  std::vector<std::string> expected = {
      "ROOM 10.77.0.1:23514 1/8 open duke3d - Ann",
      "ROOM 10.77.0.3:23514 1/8 open duke3d - Cy",
      "ROOM 10.77.0.3:24000 1/8 open duke3d - Di Two",
      "ROOM [fd77::2]:23514 1/8 locked eduke32 - Bob",
  };
  EXPECT_EQ(room_lines(out), expected) << out;
  // An IPv4 query that reaches the IPv6-only host cannot be answered: said once at most,
  // and it went on answering over IPv6.
  EXPECT_LE(bob->count_log("could not answer a LAN room query"), 1) << bob->log();

  {
    NetnsVisit visit;
    ASSERT_TRUE(visit.enter(lan.ns(4)));
    // The far host is reachable (its lobby takes a connection) yet its LAN port stays
    // silent; a host on the link answers the same unicast query.
    LinePeer lobby;
    EXPECT_TRUE(lobby.connect("10.78.0.2", 23514));
    EXPECT_TRUE(ask_unicast("10.78.0.2", 1000).empty());
    EXPECT_TRUE(ask_unicast("fd78::2", 500).empty());
    std::vector<std::string> near = ask_unicast("10.77.0.1", 1000);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0].rfind("TALVEX-LAN 1 ROOM 10.77.0.1 fd77::1 23514 0 duke3d - 1 8 duke3d - Ann", 0), 0u)
        << near[0];
  }
  for (auto* host : {ann.get(), bob.get(), cy.get(), di.get(), eve.get()}) host->type("quit\n");
}

// TALVEX_LAN=0 keeps a host silent; an asker that hears nobody says so and exits 0.
TEST(E2eLanRooms, ASilentLinkPrintsTheNoRoomsLine) {
  NetnsLan lan;
  std::string why;
  if (!lan.create(2, &why)) GTEST_SKIP() << why;
  auto host = std::make_unique<LauncherProcess>();
  ASSERT_TRUE(host->start({"host", "duke3d", "-name", "Ann"}, {"TALVEX_LAN=0"}, lan.wrapper(1)));
  ASSERT_TRUE(host->wait_log("*** HOSTING ON", 8000)) << host->log();
  int status = -1;
  std::string out = rooms_on(lan, 2, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "no rooms on the local network\n");
  host->type("quit\n");
}

// A flood of junk and of queries from one host on the link: the lobby goes on answering a
// player's PING, and the flooder hears at most twenty answers a second.
TEST(E2eLanRooms, FloodLeavesTheLobbyAnswering) {
  NetnsLan lan;
  std::string why;
  if (!lan.create(3, &why)) GTEST_SKIP() << why;
  auto host = start_host({"host", "duke3d", "-name", "Ann"}, lan.wrapper(1));
  constexpr int kFloodMs = 3000;
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t flooder = fork();
  if (flooder == 0) {
    NetnsVisit visit;
    if (!visit.enter(lan.ns(2))) _exit(2);
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kLanPort);
    inet_pton(AF_INET, "10.77.0.1", &to.sin_addr);
    const std::string junk[] = {std::string(LAN_QUERY) + "\n", std::string(1400, 'x'),
                                std::string(LAN_QUERY, LAN_QUERY_LEN - 1), std::string(LAN_QUERY)};
    long answers = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFloodMs);
    for (long sent = 0; std::chrono::steady_clock::now() < end; ++sent) {
      const std::string& d = junk[sent % 4];
      sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      char buf[600];
      while (recv(fd, buf, sizeof buf, 0) > 0) ++answers;
    }
    usleep(200 * 1000);
    char buf[600];
    while (recv(fd, buf, sizeof buf, 0) > 0) ++answers;
    if (write(pipe_fds[1], &answers, sizeof answers) != sizeof answers) _exit(3);
    _exit(0);
  }
  close(pipe_fds[1]);
  int worst_ms = 0;
  int pongs = 0;
  {
    NetnsVisit visit;
    ASSERT_TRUE(visit.enter(lan.ns(3)));
    LinePeer peer;
    ASSERT_TRUE(peer.connect("10.77.0.1", 23514));
    peer.send_line("HELLO DUKE3DLOBBY/2 Bob 23513 - duke3d");
    ASSERT_TRUE(peer.wait_line("WELCOME"));
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFloodMs);
    for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
      auto sent = std::chrono::steady_clock::now();
      peer.send_line("PING " + std::to_string(n));
      // The ceiling only stops a hung host; the figure is the worst round trip.
      ASSERT_TRUE(peer.wait_line("PONG " + std::to_string(n), nullptr, 2000)) << "PING " << n;
      auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
      worst_ms = std::max(worst_ms, static_cast<int>(took.count()));
      ++pongs;
      usleep(50 * 1000);
    }
  }
  long answers = -1;
  ASSERT_EQ(read(pipe_fds[0], &answers, sizeof answers), static_cast<ssize_t>(sizeof answers));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(flooder, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GE(answers, 1);
  EXPECT_LE(answers, 20 * (kFloodMs / 1000 + 1));
  RecordProperty("worst_pong_ms", worst_ms);
  std::printf("[ lan flood ] %d PINGs answered, worst round trip %d ms, %ld LAN answers\n", pongs,
              worst_ms, answers);
  host->type("quit\n");
}
