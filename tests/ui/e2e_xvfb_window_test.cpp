// The launcher in a real X window (Xvfb): title, size, and a screenshot showing the
// status bar.
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/launcher_process.h"
#include "support/x_image.h"
#include "support/x_window.h"


TEST(E2eXvfbWindow, WindowHasTitleSizeAndStatusBar) {
  std::string missing = x_tools_missing();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (tools/packages.sh installs it)";
  XSession x;
  ASSERT_TRUE(x.start()) << "Xvfb did not report a display";
  LauncherProcess p;
  ASSERT_TRUE(p.start({}, x.env()));
  LauncherWindow win(x, p);
  ASSERT_TRUE(win.find()) << "no launcher window; stderr: " << p.stderr_text();
  const std::string& wid = win.id();
  int rc = 0;
  EXPECT_EQ(x.run({"xdotool", "getwindowname", wid}, &rc), "Talvex Launcher v2.0\n");
  std::string geometry = x.run({"xdotool", "getwindowgeometry", wid}, &rc);
  EXPECT_NE(geometry.find("Geometry: 900x620"), std::string::npos) << geometry;

  // The first frames may still be on their way; a few bounded tries.
  std::string shot = p.dir() + "/shot.ppm";
  Image img;
  bool bar = false;
  for (int attempt = 0; attempt < 20 && !bar; ++attempt) {
    x.run({"import", "-window", wid, "-depth", "8", shot}, &rc);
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

// Another program sees what is put on the clipboard and the other way round: the
// fixture's own round trip, which the text entry tests rely on.
TEST(E2eXvfbWindow, ClipboardRoundTripThroughXclip) {
  std::string missing = x_tools_missing();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (tools/packages.sh installs it)";
  XSession x;
  ASSERT_TRUE(x.start());
  ASSERT_TRUE(x.set_clipboard("[fd77::1]:23514"));
  EXPECT_EQ(x.clipboard(), "[fd77::1]:23514");
}
