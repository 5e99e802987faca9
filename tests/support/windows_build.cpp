/*
 * Runs the programs of the Windows build under Wine by giving a LauncherProcess the exe, the
 * environment and the command to put before it. start_windows_launcher() only adds the log file
 * and hands over to start_windows_program(), which sets up Wine for both. The prefix is worked out
 * in one place, so the readiness check, the programs started and the wait for Wine's server agree
 * on it.
 */
#include "support/windows_build.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
// Debian's wine package keeps its 64-bit loader and server out of PATH.
const char kWine64[] = "/usr/lib/wine/wine64";
const char kWineServer[] = "/usr/lib/wine/wineserver";

std::string build_dir() { return std::string(TALVEX_SOURCE_DIR) + "/build-win"; }

std::string wine_prefix() {
  const char* set = std::getenv("WINEPREFIX");
  // A WINEPREFIX that is set but empty counts as unset.
  return set && set[0] ? set : build_dir() + "/wine";
}
}  // namespace

bool windows_build_ready(std::string* why) {
  const std::string needed[] = {build_dir() + "/talvex-launcher.exe",
                                build_dir() + "/test_game.exe", kWine64,
                                wine_prefix() + "/system.reg"};
  for (const std::string& path : needed) {
    if (!std::filesystem::exists(path)) {
      *why = "no Windows build to run under Wine (" + path + " is missing; tools/windows.sh "
             "builds it and ./test.sh makes the prefix)";
      return false;
    }
  }
  return true;
}

bool start_windows_launcher(LauncherProcess* p, const std::vector<std::string>& args,
                            const std::vector<std::string>& env, const std::vector<std::string>& wrapper) {
  // The launcher opens the log as a Windows program, while p->log_path() is a Unix path.
  std::vector<std::string> all = {"TALVEX_LOG=" + windows_path(p->log_path())};
  all.insert(all.end(), env.begin(), env.end());
  return start_windows_program(p, "talvex-launcher.exe", args, all, wrapper);
}

bool start_windows_program(LauncherProcess* p, const std::string& exe, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::vector<std::string>& wrapper) {
  p->set_program(build_dir() + "/" + exe);
  // Wine reads the arguments it passes on in the locale's character set.
  std::vector<std::string> all = {"WINEPREFIX=" + wine_prefix(), "WINEDEBUG=-all", "LC_ALL=C.UTF-8",
                                  "WINEDLLOVERRIDES=mscoree,mshtml="};
  all.insert(all.end(), env.begin(), env.end());
  // With the wrapper "ip netns exec NS" this becomes "ip netns exec NS /usr/lib/wine/wine64": Wine
  // itself has to start inside the namespace.
  std::vector<std::string> outer = wrapper;
  outer.push_back(kWine64);
  return p->start(args, all, outer);
}

std::string windows_test_binary() { return build_dir() + "/talvex_tests.exe"; }

std::string windows_path(const std::string& unix_path) {
  // Wine maps drive Z: to the Unix root by default, so this needs an absolute path.
  std::string out = "Z:" + unix_path;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

std::string install_windows_test_game(const LauncherProcess& p, const std::string& folder) {
  std::string game_dir = p.dir() + "/" + folder;
  std::error_code ec;
  std::filesystem::create_directories(game_dir, ec);
  std::filesystem::copy_file(build_dir() + "/test_game.exe", game_dir + "/duke3d.exe", ec);
  // This holds the copy's result, but a folder that could not be made fails the copy too.
  // copy_file does not overwrite by default, so a second call for the same folder returns an empty
  // string.
  if (ec) return "";
  FILE* grp = std::fopen((game_dir + "/DUKE3D.GRP").c_str(), "wb");
  if (grp) std::fclose(grp);
  return game_dir + "/duke3d.exe";
}

void wait_wine_server() {
  // -w blocks until the server of the given prefix has ended, so the prefix must be the one the
  // programs ran with.
  std::string cmd = "WINEPREFIX='" + wine_prefix() + "' " + kWineServer + " -w 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) {
  }
}
