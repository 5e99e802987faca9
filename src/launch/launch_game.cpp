// The launch checks, in the order that decides which failure the player sees first.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "launch/game_process.h"
#include "launch/launch_ops.h"
#include "lobby/lobby_ops.h"
#include "lobby/lobby_protocol.h"
#include "lobby/match_report.h"
#include "lobby/player_table.h"
#include "lobby/reach_ops.h"
#include "platform/files.h"
#include "platform/text_copy.h"
#include "platform/udp_probe.h"

namespace {

bool executable_found() {
  const char* exe = g_settings.exe_path;
  if (exe[0] && file_exists(exe)) return true;
  chat_log_add("!! ERROR: executable not found: \"%s\" !!", exe);
  chat_log_add("!! click [ BROWSE ] on the config screen to locate your Duke3D port.");
  chat_log_add("!! (or [ BROWSE ] beside [ PORT ] at the top of the lobby)");
  status_set("EXECUTABLE NOT FOUND: %s", exe);
  return false;
}

// A previous game still holding the port would make the new one fail on its own, later
// and less clearly; find out now.
bool game_port_free() {
  int port = g_lobby.game_port;
  int err = 0;
  if (udp_probe_bind(6, port, &err) == 0) {
    chat_log_add("!! UDP port %d is BUSY for IPv6/dual-stack (err %d)", port, err);
    status_set("UDP %d busy. Close previous xDuke or change port.", port);
    return false;
  }
  if (udp_probe_bind(4, port, &err) == 0) {
    chat_log_add("!! UDP port %d is BUSY for IPv4 (err %d)", port, err);
    status_set("UDP %d busy. Close previous xDuke or change port.", port);
    return false;
  }
  return true;
}

// DUKE3D.GRP holds the game's data (levels, art, sounds); source ports read it from their
// working directory, which the launch sets to the executable's folder.
bool grp_found() {
  char folder[260];
  game_grp_folder(folder, sizeof folder);
  char path[280];
  if (path_join(path, sizeof path, folder, "DUKE3D.GRP") && file_exists(path)) return true;
  chat_log_add("!! ERROR: DUKE3D.GRP (the game data) not found in %s !!", folder);
  chat_log_add("!! Copy DUKE3D.GRP from your Duke Nukem 3D into the game executable's folder.");
  status_set("DUKE3D.GRP NOT FOUND IN %s", folder);
  return false;
}

void mark_launched(int pid) {
  g_lobby.game_process = pid;
  g_lobby.game_running = 1;
  match_report_start();
  chat_log_add("*** GAME LAUNCHED. CHAT REMAINS LIVE. ***");
  status_set("GAME RUNNING. LOBBY STAYS CONNECTED.");
  for (PlayerSlot& slot : g_players.slots) {
    if (slot.in_use) slot.ready = 0;
  }
  if (g_lobby.hosting) broadcast_table();
}

}  // namespace

void launch_game() {
  if (g_lobby.game_running) {
    chat_log_add("-- launch ignored: game already running --");
    return;
  }
  // The game needs the UDP port the lobby's reachability check holds.
  reach_release_port();
  char netlist[260];
  if (!write_peer_list(netlist, sizeof netlist)) return;
  if (!executable_found() || !game_port_free()) return;
  char workdir[260];
  game_workdir(g_settings.exe_path, workdir, sizeof workdir);
  if (!grp_found()) return;
  sanitize_player_name();
  char map[320] = "";
  if (g_lobby.selected_map[0] && !launch_find_map(workdir, map, sizeof map)) return;
  char command[24576];
  launch_build_command_line(map, command, sizeof command);
  status_set("LAUNCHING: %s", command);
  int pid = 0;
  if (game_process_start(command, workdir, &pid)) mark_launched(pid);
}

void watch_game_exit() {
  if (g_lobby.game_process == 0) return;
  int code = 0;
  if (!game_process_ended(g_lobby.game_process, &code)) return;
  g_lobby.game_process = 0;
  g_lobby.game_running = 0;
  unsigned long shown = static_cast<unsigned long>(static_cast<unsigned>(code));
  chat_log_add("*** GAME ENDED. exit code=%lu ***", shown);
  // A console host replays with "go" (which readies everyone), not with the window's PLAY.
  bool console_host = g_app.console_attached && g_lobby.hosting;
  chat_log_add(console_host ? "*** TYPE go TO REPLAY. ***" : "*** READY-TOGGLE TO REPLAY. ***");
  if (code != 0) {
    const char* name = exe_file_name(g_settings.exe_path);
    chat_log_add("!! %s closed with an error.", name[0] ? name : "the game");
    chat_log_add("!! Check DUKE3D.GRP, map file, netlist.txt, sound/video config, and firewall.");
  }
  match_report_end(code);
  status_set("GAME ENDED. EXIT CODE=%lu", shown);
}
