// The IRC lobby of a real launcher window (Xvfb) while its server is away: the status line
// counts down to the next attempt and the header says offline; when the server is back the
// launcher rejoins without a click. What the window shows is compared with the same texts
// drawn here by the same kit and fonts (the software renderer draws the pixels a real X
// window shows), so a wrong word or number fails.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "irc/irc_fixture.h"
#include "irc/ngircd_server.h"
#include "support/launcher_process.h"
#include "support/wait_until.h"
#include "support/x_image.h"
#include "support/x_window.h"
#include "ui/status_bar.h"
#include "ui_fixture.h"

namespace {
const int kMenuIrcX = 450, kMenuIrcY = 186;
const int kIrcConnectX = 170, kIrcConnectY = 362;
const int kRetryMs = 3000;  // the first reconnect delay; later ones grow from it
const char* const kOfflineTitle = "// IRC #TalvexLauncher  [lobbies: 0/3]";
const char* const kOnlineTitle = "// IRC #TalvexLauncher  [lobbies: 3/3]";

struct Look {
  std::string title, state, status;
};

// Bands of the window compared with the reference: the header's state line (y 33, below
// the title) and the status line's text (left of the clock).
struct Band {
  int x, y, w, h;
};
const Band kHeaderState = {12, 33, 876, 15};
const Band kStatusText = {0, 599, 780, 21};

bool band_matches(const Image& shot, const std::vector<Uint32>& reference, const Band& b) {
  if (shot.w != 900 || shot.h != 620) return false;
  for (int y = b.y; y < b.y + b.h; ++y) {
    if (y % 3 == 0 && y < 598) continue;  // the window's scan lines darken these rows
    for (int x = b.x; x < b.x + b.w; ++x) {
      Uint32 v = reference[static_cast<size_t>(y) * 900 + x];
      if (!shot.at(x, y, (v >> 16) & 255, (v >> 8) & 255, v & 255)) return false;
    }
  }
  return true;
}
}  // namespace

class E2eIrcReconnectWindow : public UiFixture {
 protected:
  XSession x;
  NgircdServer ngircd;
  LauncherProcess launcher;

  void SetUp() override {
    UiFixture::SetUp();
    std::string missing = x_tools_missing();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (tools/packages.sh installs it)";
    if (!NgircdServer::available()) GTEST_SKIP() << "ngircd is not installed (package ngircd)";
    ASSERT_TRUE(ngircd.start()) << "ngircd did not start";
    ASSERT_TRUE(x.start()) << "Xvfb did not report a display";
  }

  // The IRC lobby as it should look with this header state and status text.
  std::vector<Uint32> reference(const Look& look) {
    const Theme& t = theme_current();
    ui_clear_background();
    ui_text(g_app.font_large, 12, 6, t.ok, look.title.c_str());
    std::string line = "[ " + look.state + " ]  nick: Duke             server: 127.0.0.1:" +
                       std::to_string(ngircd.port());
    ui_text(g_app.font_small, 12, 33, t.accent, line.c_str());
    g_app.screen = IRC_LOBBY;
    status_set("%s", look.status.c_str());
    status_bar_draw();
    return frame();
  }

  // Screenshots until one shows a header state and status from the candidates (both in
  // the same picture); a generous ceiling, no timing asserted.
  bool window_shows(const LauncherWindow& w, const std::vector<Look>& candidates, std::string* seen_path) {
    std::vector<std::vector<Uint32>> refs;
    for (const Look& look : candidates) refs.push_back(reference(look));
    std::string shot_path = launcher.dir() + "/irc.ppm";
    *seen_path = shot_path;
    for (int attempt = 0; attempt < 200; ++attempt) {
      w.screenshot(shot_path);
      Image shot = read_ppm(read_file(shot_path));
      for (const auto& ref : refs) {
        if (band_matches(shot, ref, kHeaderState) && band_matches(shot, ref, kStatusText)) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

TEST_F(E2eIrcReconnectWindow, CountdownAndOfflineHeaderUntilTheServerIsBack) {
  std::ofstream(launcher.dir() + "/launcher.cfg") << "nick=Duke\nirc_nick=Duke\n";
  std::vector<std::string> env = x.env();
  env.push_back("TALVEX_IRC_SERVER=127.0.0.1");
  env.push_back("TALVEX_IRC_PORT=" + std::to_string(ngircd.port()));
  env.push_back("TALVEX_IRC_RETRY_MS=" + std::to_string(kRetryMs));
  ASSERT_TRUE(launcher.start({}, env));
  LauncherWindow w(x, launcher);
  ASSERT_TRUE(w.find()) << launcher.stderr_text();
  w.click(kMenuIrcX, kMenuIrcY);
  w.click(kIrcConnectX, kIrcConnectY);
  ASSERT_TRUE(launcher.wait_log("*** you joined #TalvexLauncher ***", 20000)) << launcher.log();
  std::string shot;
  const Look online = {kOnlineTitle, "IN #TalvexLauncher", "IRC: IN #TalvexLauncher"};
  ASSERT_TRUE(window_shows(w, {online}, &shot)) << "the joined lobby is not shown; last screenshot: " << shot;

  ngircd.halt();
  ASSERT_TRUE(launcher.wait_log("-- reconnecting in 3 s (attempt 1) --", 20000)) << launcher.log();
  // Whichever second and attempt the picture catches; each must be shown right.
  std::vector<Look> offline;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    for (int s = 0; s <= (kRetryMs / 1000) << attempt; ++s) {
      offline.push_back({kOfflineTitle, "OFFLINE, RECONNECTING IN " + std::to_string(s) + "s",
                         "IRC: OFFLINE, reconnecting in " + std::to_string(s) + " s (attempt " +
                             std::to_string(attempt) + ")"});
    }
  }
  EXPECT_TRUE(window_shows(w, offline, &shot)) << "no countdown shown; last screenshot: " << shot;
  if (const char* keep = std::getenv("TALVEX_SCREENSHOT")) {
    std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
  }

  ASSERT_TRUE(ngircd.restart());
  ASSERT_TRUE(wait_until([&] { return launcher.count_log("*** you joined #TalvexLauncher ***") == 2; }, 60000))
      << launcher.log();
  // The server agrees: the launcher is among the channel's members.
  PeerLines watcher;
  ASSERT_TRUE(irc_peer_join(&watcher, "127.0.0.1", ngircd.port(), "Watcher", "#TalvexLauncher"));
  bool listed = false;
  for (const std::string& line : watcher.lines) {
    listed = listed || (line.find(" 353 Watcher ") != std::string::npos && line.find("Duke") != std::string::npos);
  }
  EXPECT_TRUE(listed) << launcher.log();
  EXPECT_TRUE(window_shows(w, {online}, &shot))
      << "not shown back in the channel; last screenshot: " << shot;
  EXPECT_EQ(launcher.stop(SIGTERM, 5000), 0);
}
