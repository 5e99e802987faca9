// The window's size in a real X window: the first start fits the desktop's usable area
// (panels left out) with room for a title bar, on a wide desktop at twice the picture;
// Control+0 gives the picture's own size back, a window resized by the
// desktop still takes clicks at the scaled places, and the size is kept in launcher.cfg.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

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

// The window's inside on the screen, as xdotool reports it.
struct Geometry {
  int x = -1, y = -1, w = 0, h = 0;
};

Geometry geometry_of(const XSession& x, const LauncherWindow& w) {
  std::string out = x.run({"xdotool", "getwindowgeometry", "--shell", w.id()});
  Geometry g;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.w = value;
    if (key == "HEIGHT") g.h = value;
  }
  return g;
}

std::string geometry(const XSession& x, const LauncherWindow& w) {
  Geometry g = geometry_of(x, w);
  return std::to_string(g.w) + "x" + std::to_string(g.h);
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

// The first start on common desktops, each with a panel as a desktop keeps one
// (_NET_WORKAREA on the root window is what a window manager publishes): the window and a
// title bar above it lie inside the usable area. A size kept from a run too small to
// read opens at the smallest window.
TEST(E2eWindowSize, FirstStartFitsUsableAreaWithTitleBar) {
  std::string missing = x_tools_missing();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  const int kTitleBar = 30;  // what a window manager typically draws above the window
  struct Case {
    const char* screen;
    const char* workarea;  // x, y, w, h
    int area_x, area_y, area_w, area_h;
    const char* cfg;
    const char* size;
  } cases[] = {
      {"1920x1080x24", "0, 40, 1920, 1040", 0, 40, 1920, 1040, "", "1350x930"},
      {"1366x768x24", "0, 0, 1366, 728", 0, 0, 1366, 728, "", "900x620"},
      {"3840x2160x24", "0, 0, 3840, 2112", 0, 0, 3840, 2112, "", "1800x1240"},
      {"1366x768x24", "0, 0, 1366, 728", 0, 0, 1366, 728, "window_w=450\nwindow_h=310\n", "675x465"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.cfg);
    XSession x;
    ASSERT_TRUE(x.start(c.screen)) << "Xvfb did not start";
    int rc = 1;
    x.run({"xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", c.workarea}, &rc);
    ASSERT_EQ(rc, 0);
    LauncherProcess p;
    std::ofstream(p.dir() + "/launcher.cfg") << c.cfg;
    ASSERT_TRUE(p.start({}, x.env()));
    LauncherWindow w(x, p);
    ASSERT_TRUE(w.find()) << p.stderr_text();
    EXPECT_TRUE(geometry_becomes(x, w, c.size)) << geometry(x, w);
    Geometry g = geometry_of(x, w);
    EXPECT_GE(g.x, c.area_x);
    EXPECT_GE(g.y - kTitleBar, c.area_y);
    EXPECT_LE(g.x + g.w, c.area_x + c.area_w);
    EXPECT_LE(g.y + g.h, c.area_y + c.area_h);
    EXPECT_EQ(p.stop(SIGTERM, 10000), 0);
  }
}
