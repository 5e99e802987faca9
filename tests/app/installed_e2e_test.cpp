// The launcher as an installed program: a copy in <prefix>/bin with no portable.txt beside
// it keeps its settings in the player's XDG folders and writes nothing into the folder it
// was started from; invite links start a join from the window or the console, and a link
// carrying anything but an address and a port ends the program naming what it refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/launcher_process.h"
#include "support/line_peer.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {
constexpr int kWait = 10000;

// A copy of the launcher as `cmake --install` lays it out, and a home of its own.
struct InstalledCopy {
  std::string root = make_temp_dir("installed");
  std::string program = root + "/prefix/bin/talvex-launcher";
  std::string home = root + "/home";
  std::string settings_dir = home + "/.config/talvex-launcher";

  InstalledCopy() {
    fs::create_directories(root + "/prefix/bin");
    fs::create_directories(home);
    fs::copy_file(launcher_binary(), program);
  }
  ~InstalledCopy() { fs::remove_all(root); }
  // The environment of a player's session: a home, no XDG variables, the log outside the
  // working folder.
  std::vector<std::string> env() const {
    return {"HOME=" + home, "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "TALVEX_LOG=" + root + "/log"};
  }
};

// What the program wrote into its working folder: everything but the two files the test
// harness keeps its output in.
std::vector<std::string> written_into(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name != "stdout.txt" && name != "stderr.txt") names.push_back(name);
  }
  return names;
}

// Accepts the launcher's join and returns its HELLO line (empty on failure).
std::string hello_of(LineServer& server) {
  LinePeer link = server.accept(kWait);
  std::string line;
  if (!link.connected() || !link.wait_line("HELLO", &line, kWait)) return std::string();
  return line;
}
}  // namespace

TEST(E2eInstalled, SettingsInXdgFoldersNothingInTheWorkingFolder) {
  InstalledCopy copy;
  LauncherProcess help;
  help.set_program(copy.program);
  ASSERT_TRUE(help.start({"--help"}, copy.env()));
  EXPECT_EQ(help.stop(0, kWait), 0);
  EXPECT_NE(help.stdout_text().find("This run is installed:\n  settings       " + copy.settings_dir),
            std::string::npos)
      << help.stdout_text();

  LineServer server;
  int port = server.listen("127.0.0.1");
  ASSERT_GT(port, 0);
  std::string link = "talvex://join/127.0.0.1:" + std::to_string(port);
  LauncherProcess p;
  p.set_program(copy.program);
  ASSERT_TRUE(p.start({link}, copy.env()));
  std::string hello = hello_of(server);
  EXPECT_NE(hello.find(" DUKE"), std::string::npos) << hello << read_file(copy.root + "/log");
  EXPECT_EQ(p.stop(15, kWait), 0);

  std::string cfg = copy.settings_dir + "/launcher.cfg";
  struct stat st;
  ASSERT_EQ(stat(copy.settings_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(read_file(cfg).find("nick=DUKE\n"), std::string::npos) << read_file(cfg);
  EXPECT_EQ(written_into(p.dir()), std::vector<std::string>{});

  // The next run reads them from there: the link joins with the saved name.
  std::ofstream(cfg, std::ios::trunc) << "nick=Zed\nexe=duke3d_w32.exe\n";
  ASSERT_TRUE(p.restart());
  hello = hello_of(server);
  EXPECT_NE(hello.find(" Zed"), std::string::npos) << hello;
  EXPECT_EQ(p.stop(15, kWait), 0);
  EXPECT_EQ(written_into(p.dir()), std::vector<std::string>{});
}

TEST(E2eInvite, ConsoleJoinTakesALink) {
  LineServer server;
  int port = server.listen("127.0.0.1");
  ASSERT_GT(port, 0);
  LauncherProcess p;
  ASSERT_TRUE(p.start({"join", "talvex://join/127.0.0.1:" + std::to_string(port), "duke3d",
                       "-name", "Bo"}));
  std::string hello = hello_of(server);
  EXPECT_NE(hello.find(" Bo"), std::string::npos) << hello << p.log();
  p.stop();
}

TEST(E2eInvite, RefusedLinkEndsTheProgramNamingWhatItRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"talvex://join/127.0.0.1:23514?password=x"},
       "invite link refused: it carries a query \"?password=x\""},
      {{"join", "talvex://host/127.0.0.1", "duke3d"},
       "invite link refused: the only action is join, not \"host\""},
  };
  for (const Case& c : cases) {
    LauncherProcess p;
    ASSERT_TRUE(p.start(c.args));
    ASSERT_TRUE(wait_until([&] { return !p.running(); }, kWait)) << c.said;
    EXPECT_EQ(p.stop(0, kWait), 1) << c.said;
    EXPECT_NE(p.stderr_text().find(c.said), std::string::npos) << p.stderr_text();
    EXPECT_EQ(p.log().find("CONNECT"), std::string::npos) << p.log();
  }
}
