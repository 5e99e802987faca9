/*
 * Builds a lobby of real launcher processes, each in its own network namespace. start() creates
 * the namespaces, then takes the players in turn: install the game, run prepare, start the
 * launcher, and wait for the host's log to show that player. players[0] is the host, and player i
 * runs on namespace host i + 1.
 */
#include "support/match_lan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {
// Indexed by player number, so a lobby can have at most 8 players.
const char* const kNames[] = {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal"};
}  // namespace

std::string install_test_game(const LauncherProcess& p) {
  std::string game_dir = p.dir() + "/game";
  mkdir(game_dir.c_str(), 0755);
  if (symlink(test_game_binary().c_str(), (game_dir + "/duke3d").c_str()) != 0) return "";
  FILE* grp = std::fopen((game_dir + "/DUKE3D.GRP").c_str(), "wb");
  if (grp) std::fclose(grp);
  return game_dir + "/duke3d";
}

std::string test_game_binary() {
  std::string bin = launcher_binary();
  return bin.substr(0, bin.rfind('/')) + "/test_game";
}

bool MatchLan::start(int count, const std::string& host_address, std::string* why,
                     int spare_hosts, const std::vector<std::string>& env) {
  if (!lan.create(count + spare_hosts, why)) {
    // A refusal is recognised by the wording of the reason, so the two texts must stay in step.
    namespaces_refused = why->find("cannot be created") != std::string::npos;
    return false;
  }
  // One at a time, so that the slots are taken in the order of the names.
  for (int i = 0; i < count; ++i) {
    players.push_back(std::make_unique<LauncherProcess>());
    LauncherProcess& p = *players.back();
    std::string exe = install_test_game(p);
    // This resolves because the launcher is started inside its own dir().
    if (relative_exe && !exe.empty()) exe = "game/duke3d";
    std::vector<std::string> args =
        i == 0 ? std::vector<std::string>{"host", exe, "-name", kNames[i]}
               : std::vector<std::string>{"join", host_address, exe, "-name", kNames[i]};
    if (i == 0) args.insert(args.end(), host_args.begin(), host_args.end());
    if (prepare) prepare(i, p);
    if (!p.start(args, env, lan.wrapper(i + 1))) {
      *why = "could not start a launcher";
      return false;
    }
    std::string awaited = i == 0 ? "*** HOSTING ON" : std::string("*** ") + kNames[i] + " JOINED";
    if (!host().wait_log(awaited, 10000)) {
      *why = "no \"" + awaited + "\" in the host log:\n" + host().log() + p.stderr_text();
      return false;
    }
  }
  return true;
}

bool MatchLan::wait_all(const std::string& needle, int times) {
  bool all = true;
  for (auto& p : players) {
    int waited = 0;
    // The 20 s start anew for each launcher.
    while (p->count_log(needle) < times && waited < 20000) {
      usleep(10000);
      waited += 10;
    }
    all = all && p->count_log(needle) >= times;
  }
  return all;
}

bool MatchLan::finish() {
  host().type("quit\n");
  bool ok = host().stop(0, 5000) == 0;
  // stop() stands before "&& ok" so that it still runs for the remaining launchers after one has
  // failed.
  for (size_t i = 1; i < players.size(); ++i) ok = players[i]->stop(15, 5000) == 0 && ok;
  return ok;
}
