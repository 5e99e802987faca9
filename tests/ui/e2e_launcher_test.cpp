// The real launcher binary, headless: informational arguments, quitting by signal,
// and start-up without any font.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/launcher_process.h"

namespace {
// Window-system variables removed so that a launcher that did try to open a window
// would fail loudly instead of finding a display.
const std::vector<std::string> kNoDisplay = {"SDL_VIDEODRIVER=x11", "DISPLAY=", "WAYLAND_DISPLAY="};

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

bool has_frame_dump(const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("SDL_window", 0) == 0) return true;
  }
  return false;
}
}  // namespace

TEST(E2eLauncherCli, HelpListsFormsVariablesAndFilesWithoutAWindow) {
  for (const char* flag : {"--help", "-h"}) {
    LauncherProcess p;
    ASSERT_TRUE(p.start({flag}, kNoDisplay));
    EXPECT_EQ(p.stop(0, 5000), 0) << p.stderr_text();
    std::string out = p.stdout_text();
    for (const char* word :
         {"host EXE", "join ADDRESS", "-name NAME", "TALVEX_LOG", "TALVEX_PUBLIC_IP_V4",
          "TALVEX_PUBLIC_IP_V6", "TALVEX_RESOLVER_V4", "TALVEX_RESOLVER_V6", "TALVEX_WINE",
          "TALVEX_IRC_SERVER", "TALVEX_IRC_PORT", "TALVEX_MAP_QUOTA_MB", "TALVEX_GAME_PORT", "launcher.cfg", "font.ttf",
          "startup.mp3", "notify.mp3", "alert.mp3", "netlist.txt", "maps folder"}) {
      EXPECT_NE(out.find(word), std::string::npos) << flag << " lacks " << word;
    }
    EXPECT_EQ(p.stderr_text(), "");
    EXPECT_FALSE(std::filesystem::exists(p.dir() + "/launcher.cfg"));
  }
}

// Every variable the README's environment table names, and every console option and
// command, is in the help text.
TEST(E2eLauncherCli, HelpCoversTheReadmeVariablesAndConsoleCommands) {
  std::ifstream readme(std::string(TALVEX_SOURCE_DIR) + "/README.md");
  std::vector<std::string> words = {"-password TEXT", "-port N", "say TEXT", "send FILE",
                                    "TALVEX_MAP_QUOTA_MB", "TALVEX_IRC_TLS", "TALVEX_IRC_CA"};
  bool in_table = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| Variable |", 0) == 0) in_table = true;
    if (in_table && line.rfind("|", 0) != 0) break;
    if (!in_table) continue;
    std::string first_cell = line.substr(0, line.find('|', 1));
    for (size_t at = first_cell.find("`TALVEX_"); at != std::string::npos;
         at = first_cell.find("`TALVEX_", at + 1)) {
      words.push_back(first_cell.substr(at + 1, first_cell.find('`', at + 1) - at - 1));
    }
  }
  ASSERT_GT(words.size(), 12u) << "the README's environment table was not found";
  LauncherProcess p;
  ASSERT_TRUE(p.start({"--help"}, kNoDisplay));
  EXPECT_EQ(p.stop(0, 5000), 0);
  for (const std::string& word : words) {
    EXPECT_NE(p.stdout_text().find(word), std::string::npos) << "--help lacks " << word;
  }
}

TEST(E2eLauncherCli, VersionPrintsTheTitle) {
  LauncherProcess p;
  ASSERT_TRUE(p.start({"--version"}, kNoDisplay));
  EXPECT_EQ(p.stop(0, 5000), 0);
  EXPECT_EQ(p.stdout_text(), "Talvex Launcher v2.0\n");
}

TEST(E2eLauncherCli, WithoutADisplayStartUpReportsSdlFailure) {
  LauncherProcess p;
  ASSERT_TRUE(p.start({}, kNoDisplay));
  EXPECT_EQ(p.stop(0, 10000), 1);
  EXPECT_EQ(p.stderr_text().rfind("SDL_Init failed: ", 0), 0u) << p.stderr_text();
}

TEST(E2eLauncherHeadless, QuitSignalEndsThroughNormalShutdownAndSavesSettings) {
  struct Case {
    int sig;
    std::vector<std::string> args;
    const char* nick;
  } cases[] = {
      {SIGTERM, {}, "Ann"},
      {SIGINT, {"play", "-name", "Bob"}, "Bob"},  // the command line reaches the settings
  };
  for (const Case& c : cases) {
    LauncherProcess p;
    std::ofstream(p.dir() + "/launcher.cfg") << "nick=Ann\nexe=game.exe\nunknown=1\n";
    ASSERT_TRUE(p.start(c.args, {"SDL_RENDER_DRIVER=software", "SDL_VIDEO_DUMMY_SAVE_FRAMES=1"}));
    ASSERT_TRUE(wait_until([&] { return has_frame_dump(p.dir()); }, 10000))
        << "no frame presented; stderr: " << p.stderr_text();
    EXPECT_EQ(p.stop(c.sig, 5000), 0) << "signal " << c.sig << "; stderr: " << p.stderr_text();
    std::string saved = read_file(p.dir() + "/launcher.cfg");
    EXPECT_NE(saved.find(std::string("\nnick=") + c.nick + "\nexe=game.exe\n"), std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("unknown"), std::string::npos) << "the file was not rewritten";
  }
}

namespace {
// Runs the launcher with /usr/share/fonts hidden behind an empty tmpfs in a private
// mount namespace and fontconfig pointed at an empty configuration; the machine's own
// fonts are untouched. Returns the wait status, or -2 when namespaces are refused.
int run_without_fonts(const std::string& dir) {
  std::string fc_conf = dir + "/fonts.conf";
  std::ofstream(fc_conf) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0) _exit(200);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(200);
    if (mount("tmpfs", "/usr/share/fonts", "tmpfs", 0, nullptr) != 0) _exit(200);
    int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0) _exit(201);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("FONTCONFIG_FILE", fc_conf.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string bin = launcher_binary();
    char* argv[] = {&bin[0], nullptr};
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  for (int waited = 0; waited < 10000; waited += 10) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 200 ? -2 : status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}
}  // namespace

TEST(E2eLauncherHeadless, NoFontAnywhereFailsWithFontErrorAndKeepsConfig) {
  std::string dir = make_temp_dir("nofont");
  ASSERT_FALSE(dir.empty());
  int status = run_without_fonts(dir);
  if (status == -2) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "private mount namespaces are refused here; cannot hide the system fonts";
  }
  ASSERT_NE(status, -1) << "launcher hung without fonts";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The launcher's own line comes first; SDL's message box may add its helper's words
  // (zenity complains there is no display) after it.
  std::string err = read_file(dir + "/stderr.txt");
  // It names every place it looked, in this system's terms.
  // A portable copy also looks beside the program (where the Windows zip keeps its font).
  std::string first = err.substr(0, err.find('\n') + 1);
  const std::string beside = " or " + std::filesystem::path(launcher_binary()).parent_path().string();
  if (first.find(beside) != std::string::npos) first.erase(first.find(beside), beside.size());
  EXPECT_EQ(first,
            "Font error: Could not load a font. Tried: font.ttf in the working directory, "
            "fontconfig's match for \"monospace\" (none), "
            "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf, "
            "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf.\n")
      << err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/launcher.cfg"));
  std::filesystem::remove_all(dir);
}
