// A player who could not start the game must not say he is ready: the match would start
// on everyone else's machine and wait for him, and the host would read the blame.
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "launch/launch_ops.h"
#include "platform/files.h"

namespace {
const char* remedy_exe(ReadyFrom from) {
  return from == READY_FROM_LOBBY
             ? "!! click [ BROWSE ] beside [ PORT ] at the top of this lobby to choose your "
               "Duke3D port, then PLAY."
             : "!! join again with the path of your Duke3D port (join ADDRESS EXE).";
}

const char* remedy_grp(ReadyFrom from) {
  return from == READY_FROM_LOBBY
             ? "!! Copy DUKE3D.GRP from your Duke Nukem 3D into that folder (or [ BROWSE ] "
               "to a port that has it), then PLAY."
             : "!! Copy DUKE3D.GRP from your Duke Nukem 3D into that folder, then join again.";
}
}  // namespace

void game_grp_folder(char* out, size_t size) {
  game_workdir(g_settings.exe_path, out, size);
  if (!out[0]) current_dir(out, size);
}

bool game_files_allow_ready(ReadyFrom from) {
  const char* exe = g_settings.exe_path;
  if (!exe[0] || !file_exists(exe)) {
    chat_log_add("!! cannot mark ready: game executable not found: \"%s\" !!", exe);
    chat_log_add("%s", remedy_exe(from));
    status_set("NOT READY: EXECUTABLE NOT FOUND: %s", exe);
    return false;
  }
  char folder[260];
  game_grp_folder(folder, sizeof folder);
  char grp[280];
  if (path_join(grp, sizeof grp, folder, "DUKE3D.GRP") && file_exists(grp)) return true;
  chat_log_add("!! cannot mark ready: DUKE3D.GRP (the game data) not found in %s !!", folder);
  chat_log_add("%s", remedy_grp(from));
  status_set("NOT READY: DUKE3D.GRP NOT FOUND IN %s", folder);
  return false;
}
