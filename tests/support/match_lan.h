#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/launcher_process.h"
#include "support/netns_lan.h"

// The stand-in game, built beside the launcher.
std::string test_game_binary();
// Puts the stand-in game (as <dir>/game/duke3d) and an empty DUKE3D.GRP beside a launcher;
// returns the game's path, empty on failure.
std::string install_test_game(const LauncherProcess& p);

// A lobby of real launchers, one per namespace host: Ann hosts on host 1 (10.77.0.1,
// fd77::1) and the others join from hosts 2 and up from the console, each with the
// stand-in game and an empty DUKE3D.GRP in <dir>/game.
struct MatchLan {
  NetnsLan lan;
  std::vector<std::unique_ptr<LauncherProcess>> players;
  bool namespaces_refused = false;
  // Extra arguments of the host's command line, and a step run for each player once its
  // game folder is there and before the launcher starts (files a test puts in place).
  std::vector<std::string> host_args;
  std::function<void(int, LauncherProcess&)> prepare;
  // Every launcher is given its game as "game/duke3d", relative to its own folder.
  bool relative_exe = false;

  // host_address is what the joins type ("10.77.0.1", "[fd77::1]"). False, with the
  // reason, when the lobby did not form (namespaces_refused tells a test to skip).
  // spare_hosts more namespace hosts (count+1 and up) are made for scripted peers; env is
  // given to every launcher.
  bool start(int count, const std::string& host_address, std::string* why, int spare_hosts = 0,
             const std::vector<std::string>& env = {});
  LauncherProcess& host() { return *players[0]; }
  std::string game_dir(int i) const { return players[i]->dir() + "/game"; }
  // Waits until every launcher logged the line at least times times (20 s at most).
  bool wait_all(const std::string& needle, int times);
  // "quit" on the host, SIGTERM for the others; true when all exited with 0.
  bool finish();
};
