// The menu and the IRC settings screen in a real X window, driven like a player with
// xdotool: the connection is watched from a second IRC client on a real ngircd, the
// clipboard through xclip.
#include <gtest/gtest.h>

#include <string>

#include "irc/ngircd_server.h"
#include "support/launcher_process.h"
#include "support/line_peer.h"
#include "support/x_window.h"

namespace {
// Window coordinates of the widgets the flows use.
const int kMenuIrcX = 450, kMenuIrcY = 186;
const int kNickX = 200, kNickY = 197;
const int kServerX = 200, kServerY = 257;
const int kPortX = 550, kPortY = 257;
const int kEfnetX = 580, kEfnetY = 298;
const int kConnectX = 170, kConnectY = 362;

class E2eMenuWindow : public ::testing::Test {
 protected:
  XSession x;
  LauncherProcess p;

  void SetUp() override {
    std::string missing = x_tools_missing();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
  }

  void open_irc_settings(LauncherWindow* w) {
    ASSERT_TRUE(p.start({}, x.env()));
    ASSERT_TRUE(w->find()) << p.stderr_text();
    w->click(kMenuIrcX, kMenuIrcY);
  }
};

// A plain IRC client already in the three lobby channels, to see who joins them.
struct Watcher {
  LinePeer peer;
  bool join(int port) {
    if (!peer.connect("127.0.0.1", port)) return false;
    peer.send_line("NICK Watcher\r", "\n");
    peer.send_line("USER w 0 * :w\r", "\n");
    if (!peer.wait_line(":irc.test.local 001", nullptr, 10000)) return false;
    peer.send_line("JOIN #TalvexLauncher,#TalvexLauncher-2,#duke3d-rooms\r", "\n");
    std::string line;
    for (int i = 0; i < 3; ++i) {
      if (!wait_containing(" 366 Watcher", &line)) return false;
    }
    return true;
  }
  bool wait_containing(const std::string& needle, std::string* line) {
    while (peer.read_line(line, 20000)) {
      if (line->rfind("PING", 0) == 0) peer.send_line("PONG" + line->substr(4) + "\r", "\n");
      if (line->find(needle) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(E2eMenuWindow, TypedNickJoinsTheLobbyChannelsOfTheTypedServer) {
  NgircdServer ngircd;
  if (!NgircdServer::available()) GTEST_SKIP() << "ngircd is not installed (package ngircd)";
  ASSERT_TRUE(ngircd.start());
  Watcher watcher;
  ASSERT_TRUE(watcher.join(ngircd.port()));

  LauncherWindow w(x, p);
  open_irc_settings(&w);
  w.replace_text(kNickX, kNickY, "9 Neo");
  w.click(kEfnetX, kEfnetY);  // a preset first, then the test server typed over it
  w.replace_text(kServerX, kServerY, "127.0.0.1");
  w.replace_text(kPortX, kPortY, std::to_string(ngircd.port()));
  // Never CONNECT to the preset's outside name: the fields must hold the loopback server.
  w.click(kServerX, kServerY);
  w.key("ctrl+c");
  ASSERT_EQ(x.clipboard(), "127.0.0.1");
  w.click(kPortX, kPortY);
  w.key("ctrl+c");
  ASSERT_EQ(x.clipboard(), std::to_string(ngircd.port()));
  w.click(kConnectX, kConnectY);

  // "9 Neo": the space is dropped and a leading digit gets a "D" in front.
  std::string line;
  for (const char* channel : {"#TalvexLauncher", "#TalvexLauncher-2", "#duke3d-rooms"}) {
    ASSERT_TRUE(watcher.wait_containing(std::string(" JOIN :") + channel, &line)) << p.log();
    EXPECT_EQ(line.rfind(":D9Neo!", 0), 0u) << line;
  }
  EXPECT_EQ(p.stop(), 0);
}

TEST_F(E2eMenuWindow, FieldsCopyToAndPasteFromTheX11Clipboard) {
  LauncherWindow w(x, p);
  open_irc_settings(&w);
  w.replace_text(kNickX, kNickY, "Neo-1");
  w.key("ctrl+c");
  EXPECT_EQ(x.clipboard(), "Neo-1");

  // Another program's text replaces the selected field (select-all itself copies, so
  // the other program's text comes after it): the first line only, without what a nick
  // cannot hold.
  w.click(kNickX, kNickY);
  w.key("ctrl+a");
  ASSERT_TRUE(x.set_clipboard("Zed Two!\nsecond line"));
  w.key("ctrl+v");
  w.key("ctrl+x");  // the field's whole text back out to the clipboard
  EXPECT_EQ(x.clipboard(), "Zed Two");
  EXPECT_EQ(p.stop(), 0);
}
}  // namespace
