// The window's size in a real X window: the first start on a wide desktop opens at twice
// the picture, Control+0 gives the picture's own size back, a window resized by the
// desktop still takes clicks at the scaled places, and the size is kept in launcher.cfg.
#include <gtest/gtest.h>

#include <csignal>

#include <fstream>
#include <sstream>
#include <string>

#include "support/launcher_process.h"
#include "support/wait_until.h"
#include "support/x_window.h"

namespace {
// Picture coordinates of the widgets used; the window shows them scaled.
const int kMenuHostX = 450, kMenuHostY = 250;
const int kHostLobbyPortX = 150, kHostLobbyPortY = 257;
const int kHostGamePortX = 360, kHostGamePortY = 257;
const int kStartHostingX = 190, kStartHostingY = 573;

std::string geometry(const XSession& x, const LauncherWindow& w) {
  std::string out = x.run({"xdotool", "getwindowgeometry", "--shell", w.id()});
  std::string width, height;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("WIDTH=", 0) == 0) width = line.substr(6);
    if (line.rfind("HEIGHT=", 0) == 0) height = line.substr(7);
  }
  return width + "x" + height;
}

bool geometry_becomes(const XSession& x, const LauncherWindow& w, const std::string& size) {
  return wait_until([&] { return geometry(x, w) == size; }, 10000);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(E2eWindowSize, WideDesktopDoublesScaledClicksAndSizeIsKept) {
  std::string missing = x_tools_missing();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  XSession x;
  ASSERT_TRUE(x.start("2000x1300x24")) << "Xvfb did not start";
  LauncherProcess p;
  std::ofstream(p.dir() + "/launcher.cfg") << "nick=Wide\n";  // an older file: no size in it
  ASSERT_TRUE(p.start({}, x.env()));
  LauncherWindow w(x, p);
  ASSERT_TRUE(w.find()) << p.stderr_text();
  EXPECT_TRUE(geometry_becomes(x, w, "1800x1240")) << geometry(x, w);

  w.key("ctrl+0");
  EXPECT_TRUE(geometry_becomes(x, w, "900x620")) << geometry(x, w);

  // Resized from outside, as a window manager would.
  x.run({"xdotool", "windowsize", w.id(), "1800", "1240"});
  ASSERT_TRUE(geometry_becomes(x, w, "1800x1240")) << geometry(x, w);
  int port = free_tcp_port();
  w.click(2 * kMenuHostX, 2 * kMenuHostY);
  w.replace_text(2 * kHostLobbyPortX, 2 * kHostLobbyPortY, std::to_string(port));
  w.replace_text(2 * kHostGamePortX, 2 * kHostGamePortY, std::to_string(free_tcp_port()));
  w.click(2 * kStartHostingX, 2 * kStartHostingY);
  EXPECT_TRUE(p.wait_log("*** HOSTING ON :" + std::to_string(port), 10000)) << p.log();

  EXPECT_EQ(p.stop(SIGTERM, 10000), 0);
  std::string cfg = file_text(p.dir() + "/launcher.cfg");
  EXPECT_NE(cfg.find("nick=Wide\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("window_w=1800\nwindow_h=1240\n"), std::string::npos) << cfg;
}
