// Rooms on the local network with the Windows build under Wine on one end, between
// network namespaces on one bridge: Windows hosts answer Linux askers on both families,
// and the Windows `rooms` lists Linux hosts on both. Wine's server opens the sockets of
// every Wine program it serves, so the Windows programs of one step run on one host of the
// lan and the server is let go before a step on another host. Skipped with the reason
// when there is no Windows build.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/lan_rooms_asker.h"
#include "support/launcher_process.h"
#include "support/line_peer.h"
#include "support/netns_lan.h"
#include "support/windows_build.h"

namespace {
const char kLanOn[] = "TALVEX_LAN=1";  // test processes start with it off
// Wine starts slowly on a loaded machine; this bounds waits, it times nothing.
const int kWineStartMs = 60000;

std::string windows_rooms_on(const NetnsLan& lan, int i, int* exit_status) {
  LauncherProcess asker;
  std::string out = ask_rooms(&asker, start_windows_launcher, lan.wrapper(i), kWineStartMs, exit_status);
  wait_wine_server();
  return out;
}

std::unique_ptr<LauncherProcess> start_host(bool windows, const std::vector<std::string>& args,
                                            const std::vector<std::string>& wrapper) {
  auto host = std::make_unique<LauncherProcess>();
  bool started = windows ? start_windows_launcher(host.get(), args, {kLanOn}, wrapper)
                         : host->start(args, {kLanOn}, wrapper);
  EXPECT_TRUE(started);
  EXPECT_TRUE(host->wait_log("*** HOSTING ON", kWineStartMs)) << host->log() << host->stderr_text();
  return host;
}

void quit(const std::vector<LauncherProcess*>& hosts) {
  for (LauncherProcess* h : hosts) {
    h->type("quit\n");
    EXPECT_EQ(h->stop(0, 20000), 0) << h->stderr_text();
  }
}

bool ready(NetnsLan* lan, int hosts, std::string* why) {
  if (!windows_build_ready(why) || !lan->create(hosts, why)) return false;
  wait_wine_server();  // a server started elsewhere would open the sockets in its network
  return true;
}
}  // namespace

// Two Windows hosts side by side on host 1 (one locked), both heard by a Linux asker with
// IPv4 and IPv6 on host 2 and by one with IPv6 alone on host 3; an asker one router away
// reaches the lobby but hears no answer, on either family.
TEST(E2eWindowsLanRooms, WindowsHostsAreListedOnBothFamilies) {
  NetnsLan lan;
  std::string why;
  if (!ready(&lan, 3, &why)) GTEST_SKIP() << why;
  ASSERT_TRUE(lan.add_routed_host(&why)) << why;
  ASSERT_TRUE(lan.remove_ipv4(3));
  auto ann = start_host(true, {"host", "duke3d", "-name", "Ann"}, lan.wrapper(1));
  auto di = start_host(true, {"host", "duke3d", "-name", "Di Two", "-lobby-port", "24000", "-port", "24001",
                              "-password", "pw"},
                       lan.wrapper(1));
  int status = -1;
  std::string out = rooms_on(lan, 2, &status);
  EXPECT_EQ(status, 0);
  std::vector<std::string> both = {"ROOM 10.77.0.1:23514 1/8 open duke3d - Ann",
                                   "ROOM 10.77.0.1:24000 1/8 locked duke3d - Di Two"};
  EXPECT_EQ(room_lines(out), both) << out << ann->log() << di->log();
  out = rooms_on(lan, 3, &status);
  EXPECT_EQ(status, 0);
  std::vector<std::string> v6 = {"ROOM [fd77::1]:23514 1/8 open duke3d - Ann",
                                 "ROOM [fd77::1]:24000 1/8 locked duke3d - Di Two"};
  EXPECT_EQ(room_lines(out), v6) << out << ann->log() << di->log();
  {
    NetnsVisit visit;
    ASSERT_TRUE(visit.enter(lan.routed_ns()));
    LinePeer lobby;
    EXPECT_TRUE(lobby.connect("10.77.0.1", 23514));
    EXPECT_TRUE(ask_unicast("10.77.0.1", 1000).empty());
    EXPECT_TRUE(ask_unicast("fd77::1", 500).empty());
  }
  {
    NetnsVisit visit;
    ASSERT_TRUE(visit.enter(lan.ns(2)));
    // The same unicast query from the link is answered (by one of the two: a unicast
    // datagram reaches one socket of a shared port).
    EXPECT_EQ(ask_unicast("10.77.0.1", 1000).size(), 1u);
  }
  quit({ann.get(), di.get()});
  wait_wine_server();
}

// Linux hosts on hosts 1 and 2 (the second locked); the Windows `rooms` lists them from
// host 3 (IPv4 and IPv6: one room per host) and from host 4 (IPv6 alone).
TEST(E2eWindowsLanRooms, WindowsRoomsListsHostsOnBothFamilies) {
  NetnsLan lan;
  std::string why;
  if (!ready(&lan, 4, &why)) GTEST_SKIP() << why;
  ASSERT_TRUE(lan.remove_ipv4(4));
  auto ann = start_host(false, {"host", "duke3d", "-name", "Ann"}, lan.wrapper(1));
  auto bob = start_host(false, {"host", "eduke32", "-name", "Bob", "-password", "pw"}, lan.wrapper(2));
  int status = -1;
  std::string out = windows_rooms_on(lan, 3, &status);
  EXPECT_EQ(status, 0);
  std::vector<std::string> both = {"ROOM 10.77.0.1:23514 1/8 open duke3d - Ann",
                                   "ROOM 10.77.0.2:23514 1/8 locked eduke32 - Bob"};
  EXPECT_EQ(room_lines(out), both) << out;
  out = windows_rooms_on(lan, 4, &status);
  EXPECT_EQ(status, 0);
  std::vector<std::string> v6 = {"ROOM [fd77::1]:23514 1/8 open duke3d - Ann",
                                 "ROOM [fd77::2]:23514 1/8 locked eduke32 - Bob"};
  EXPECT_EQ(room_lines(out), v6) << out;
  quit({ann.get(), bob.get()});
}
