// Port mapping against a real router: miniupnpd in a namespace between a LAN and a WAN.
// The LAN host's launcher opens its game and lobby ports on the router, a WAN player
// joins through the router's address, the stand-in games trade UDP through the mapping,
// and the mappings are gone once the host has left.
#include <gtest/gtest.h>

#include <string>

#include "support/launcher_process.h"
#include "support/match_lan.h"
#include "support/upnp_router.h"

namespace {

TEST(E2eRouter, HostOpensItsPortsOnTheRouterAndAWanPlayerPlaysThroughThem) {
  UpnpRouter router;
  std::string why;
  if (!router.start(&why)) GTEST_SKIP() << why;
  const std::vector<std::string> env = {"TALVEX_UPNP=1", "TEST_GAME_TIMEOUT_MS=5000"};

  LauncherProcess ann;
  std::string ann_exe = install_test_game(ann);
  ASSERT_TRUE(ann.start({"host", ann_exe, "-name", "Ann"}, env, router.lan_wrapper()));
  EXPECT_TRUE(ann.wait_log("-- router opened UDP 23513 (external 11.88.0.1) --", 20000))
      << ann.log() << router.daemon_log();
  EXPECT_TRUE(ann.wait_log("-- router opened TCP 23514 (external 11.88.0.1) --", 20000));
  // No public-address service here: the router's external address is the public one.
  EXPECT_TRUE(ann.wait_log("*** YOUR IPv4 (from the router): 11.88.0.1 ***", 5000));
  std::string list = router.list_mappings();
  EXPECT_NE(list.find("UDP 23513->10.88.1.2:23513"), std::string::npos) << list;
  EXPECT_NE(list.find("TCP 23514->10.88.1.2:23514"), std::string::npos) << list;

  // The WAN player has no router of its own: its launcher says so and carries on.
  LauncherProcess bob;
  std::string bob_exe = install_test_game(bob);
  ASSERT_TRUE(bob.start({"join", "11.88.0.1", bob_exe, "-name", "Bob"}, env, router.wan_wrapper()));
  EXPECT_TRUE(ann.wait_log("*** Bob JOINED", 10000)) << ann.log() << bob.log();
  EXPECT_TRUE(bob.wait_log("-- no UPnP router answered", 10000)) << bob.log();
  EXPECT_TRUE(ann.wait_log("-- reach: every pair reaches each other on UDP --", 20000)) << ann.log();
  EXPECT_TRUE(bob.wait_log("-- reach: every pair reaches each other on UDP --", 20000)) << bob.log();
  EXPECT_TRUE(ann.wait_log("-- Bob ACTIVATED PLAY --", 5000));

  // The stand-in games exit 0 only when each heard the other: through the mapped port.
  ann.type("go\n");
  const char* ended = "*** GAME ENDED. exit code=0 ***";
  EXPECT_TRUE(ann.wait_log(ended, 20000)) << ann.log();
  EXPECT_TRUE(bob.wait_log(ended, 20000)) << bob.log();

  ann.type("quit\n");
  EXPECT_EQ(ann.stop(0, 8000), 0);
  list = router.list_mappings();
  EXPECT_EQ(list.find("->10.88.1.2:"), std::string::npos) << "mappings left behind:\n" << list;
  EXPECT_EQ(bob.stop(15, 8000), 0);
}

}  // namespace
