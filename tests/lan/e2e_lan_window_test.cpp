// The join screen's LAN GAMES list in a real window: a host on the link shows up, and a
// click on its row fills the form so that CONNECT reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/launcher_process.h"
#include "support/netns_lan.h"
#include "support/x_window.h"

namespace {
constexpr int kMenuJoinX = 450, kMenuJoinY = 314;
constexpr int kFirstLanRowX = 600, kFirstLanRowY = 155;
constexpr int kConnectX = 190, kConnectY = 570;
}  // namespace

TEST(E2eLanWindow, AChosenLanRoomIsJoined) {
  std::string tool = x_tools_missing();
  if (!tool.empty()) GTEST_SKIP() << tool << " is not installed (tools/packages.sh installs it)";
  NetnsLan lan;
  std::string why;
  if (!lan.create(2, &why)) GTEST_SKIP() << why;
  ASSERT_TRUE(lan.remove_ipv4(1));  // reached over IPv6: the row fills the IPv6 field
  LauncherProcess host;
  ASSERT_TRUE(host.start({"host", "duke3d", "-name", "Ann"}, {"TALVEX_LAN=1"}, lan.wrapper(1)));
  ASSERT_TRUE(host.wait_log("*** HOSTING ON", 8000)) << host.log();

  XSession x;
  ASSERT_TRUE(x.start()) << "Xvfb did not report a display";
  LauncherProcess player;
  std::vector<std::string> env = x.env();
  env.push_back("TALVEX_LAN=1");
  ASSERT_TRUE(player.start({}, env, lan.wrapper(2)));
  LauncherWindow w(x, player);
  ASSERT_TRUE(w.find()) << player.stderr_text();
  w.click(kMenuJoinX, kMenuJoinY);
  // The list fills within a moment of the screen opening; until then a click on the row
  // is a click on nothing and CONNECT only complains about the empty address.
  bool connecting = false;
  for (int attempt = 0; attempt < 10 && !connecting; ++attempt) {
    w.click(kFirstLanRowX, kFirstLanRowY);
    w.click(kConnectX, kConnectY);
    connecting = player.wait_log("*** CONNECTING TO fd77::1 (IPv6):23514", 1000);
  }
  ASSERT_TRUE(connecting) << player.log();
  EXPECT_TRUE(host.wait_log("JOINED", 10000)) << host.log();
  player.stop();
  host.type("quit\n");
}
