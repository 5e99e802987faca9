// Names and chat from a hostile peer reach the host's log file and console with their
// control bytes masked (real launcher process in a private network namespace).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/text_mask.h"
#include "support/launcher_process.h"
#include "support/line_peer.h"
#include "support/private_network.h"

TEST(E2ePeerText, ControlBytesNeverReachTheLogFileOrConsole) {
  PrivateNetwork net;
  if (!net.ok()) GTEST_SKIP() << "needs a private network namespace (ip netns add refused)";
  LauncherProcess host;
  ASSERT_TRUE(host.start({"host", "duke3d_w32.exe", "-name", "Hal"}));
  ASSERT_TRUE(host.wait_log("*** HOSTING ON :23514", 5000)) << host.log();
  LinePeer eve;
  ASSERT_TRUE(eve.connect("127.0.0.1", 23514));
  eve.send_line("HELLO DUKE3DLOBBY/2 E\x01v\x9b" "e 23513 - duke3d_w32.exe");
  ASSERT_TRUE(eve.wait_line("WELCOME", nullptr, 5000));
  eve.send_line("CHAT bell\x07 csi\x1b[2J c1\x9b" "31m");
  ASSERT_TRUE(host.wait_log("<E?v?e> bell? csi?[2J c1?31m", 5000)) << host.log();
  host.type("who\n");
  ASSERT_TRUE(host.wait_stdout("E?v?e", 5000)) << host.stdout_text();
  // Nothing left that masking would change: no control byte, no lone C1 byte.
  for (const std::string& text : {host.log(), host.stdout_text()}) {
    std::string masked = text;
    text_mask_controls(&masked[0], true);
    EXPECT_EQ(masked, text);
  }
}

// What the host relays carries no control either: a player beside a hostile one gets its
// name, executable and chat with ESC and the C1 controls (lone or written as UTF-8) masked.
TEST(E2ePeerText, HostRelaysNoControlToOtherPlayers) {
  PrivateNetwork net;
  if (!net.ok()) GTEST_SKIP() << "needs a private network namespace (ip netns add refused)";
  LauncherProcess host;
  ASSERT_TRUE(host.start({"host", "duke3d_w32.exe", "-name", "Hal"}));
  ASSERT_TRUE(host.wait_log("*** HOSTING ON :23514", 5000)) << host.log();
  LinePeer bob;
  ASSERT_TRUE(bob.connect("127.0.0.1", 23514));
  bob.send_line("HELLO DUKE3DLOBBY/2 Bob 23513 - duke3d_w32.exe");
  ASSERT_TRUE(bob.wait_line("WELCOME", nullptr, 5000));
  LinePeer eve;
  ASSERT_TRUE(eve.connect("127.0.0.1", 23514));
  eve.send_line("HELLO DUKE3DLOBBY/2 E\x1b[1mv\xc2\x9b" "e 23513 - d\x1b" "3d.exe");
  ASSERT_TRUE(eve.wait_line("WELCOME", nullptr, 5000));
  eve.send_line("MYEXE x\xc2\x85y.exe");
  eve.send_line("CHAT \x1b]0;pwned\x07 \xc2\x9b" "2J \x9b" "31m end");
  std::vector<std::string> seen;
  std::string line;
  bool chat = false;
  while (!chat && bob.read_line(&line, 5000)) {
    seen.push_back(line);
    chat = line.rfind("CHAT ", 0) == 0;
  }
  ASSERT_TRUE(chat);
  EXPECT_EQ(line, "CHAT E?[1mv?e ?]0;pwned? ?2J ?31m end");
  bool named = false;
  for (const std::string& l : seen) {
    std::string masked = l;
    text_mask_controls(&masked[0], false);
    EXPECT_EQ(std::string(masked.c_str()), l) << "relayed with a control: " << l;
    named = named || l.find(" E?[1mv?e ") != std::string::npos;
  }
  EXPECT_TRUE(named) << "no PEER line for the hostile player";
}
