// The launcher in a real X window (Xvfb): title, size, and a screenshot showing the
// status bar.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/launcher_process.h"
#include "ui/x_tools.h"
#include "ui/xvfb_server.h"


TEST(E2eXvfbWindow, WindowHasTitleSizeAndStatusBar) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "timeout"}) {
    if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool, imagemagick)";
  }
  XvfbServer x;
  ASSERT_TRUE(x.start()) << "Xvfb did not report a display";
  LauncherProcess p;
  ASSERT_TRUE(p.start({}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.display()}));

  int rc = 0;
  std::string ids =
      run_capture({"xdotool", "search", "--sync", "--name", "Talvex Launcher"}, x.display(), &rc);
  ASSERT_EQ(rc, 0) << "no launcher window; stderr: " << p.stderr_text();
  std::string wid = ids.substr(0, ids.find('\n'));
  EXPECT_EQ(run_capture({"xdotool", "getwindowname", wid}, x.display(), &rc),
            "Talvex Launcher v2.0\n");
  std::string geometry = run_capture({"xdotool", "getwindowgeometry", wid}, x.display(), &rc);
  EXPECT_NE(geometry.find("Geometry: 900x620"), std::string::npos) << geometry;

  // The first frames may still be on their way; a few bounded tries.
  std::string shot = p.dir() + "/shot.ppm";
  Image img;
  bool bar = false;
  for (int attempt = 0; attempt < 20 && !bar; ++attempt) {
    run_capture({"import", "-window", wid, "-depth", "8", shot}, x.display(), &rc);
    img = read_ppm(read_file(shot));
    bar = img.w == 900 && img.h == 620 && img.at(450, 615, 0, 16, 0);
    if (!bar) usleep(100000);
  }
  ASSERT_TRUE(bar) << "status bar fill not found in the screenshot";
  EXPECT_TRUE(img.at(300, 598, 120, 90, 20));  // the rule in the theme's dim colour
  int text_pixels = 0;                         // "[MENU] READY." in the ok colour
  for (int y = 601; y < 617; ++y) {
    for (int x0 = 8; x0 < 120; ++x0) text_pixels += img.at(x0, y, 120, 255, 100) ? 1 : 0;
  }
  EXPECT_GT(text_pixels, 10);
  if (const char* keep = std::getenv("TALVEX_SCREENSHOT")) {
    std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_EQ(p.stop(SIGTERM, 5000), 0);
}
