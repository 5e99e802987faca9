#pragma once
#include <string>
#include <vector>

#include "support/launcher_process.h"

// The Windows build (build-win/, made by tools/windows.sh) run under Wine by the Linux
// end-to-end tests: the exe in console mode and the stand-in game built for Windows.
// Wine's prefix is WINEPREFIX, else build-win/wine (./test.sh makes it).

// False, with the reason, when the exe, the stand-in game, wine64 or the prefix is missing.
bool windows_build_ready(std::string* why);

// Starts the Windows launcher in p under wine64 with these arguments; env as for
// LauncherProcess::start, after the Wine prefix and the log file (as a Windows path).
// wrapper goes before wine64 (a network namespace's "ip netns exec NS"); Wine's server
// opens the sockets, so every Wine program running at once must share its namespace.
bool start_windows_launcher(LauncherProcess* p, const std::vector<std::string>& args,
                            const std::vector<std::string>& env = {},
                            const std::vector<std::string>& wrapper = {});

// Starts another program of build-win/ (the Windows unit tests, say) in p the same way,
// without the log file.
bool start_windows_program(LauncherProcess* p, const std::string& exe, const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {},
                           const std::vector<std::string>& wrapper = {});

// The Windows unit tests' exe (build-win/talvex_tests.exe).
std::string windows_test_binary();

// "/tmp/a/b" as Wine's Windows programs see it: "Z:\tmp\a\b".
std::string windows_path(const std::string& unix_path);

// Puts the Windows stand-in game (as <dir>/<folder>/duke3d.exe) and an empty DUKE3D.GRP
// beside a launcher; returns the game's Unix path, empty on failure.
std::string install_windows_test_game(const LauncherProcess& p, const std::string& folder = "game");

// Waits until Wine's server for the prefix has ended (it lingers a few seconds after its
// last program), so the next test's Wine programs start in that test's network.
void wait_wine_server();
