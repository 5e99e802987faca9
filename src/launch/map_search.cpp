#include <cstdio>

#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "launch/launch_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/files.h"
#include "platform/text_copy.h"

namespace {
// The game runs in its own folder: a path relative to the launcher's would name nothing
// there, so the map goes to it as seen from anywhere.
bool found(const char* path, char* out, size_t size) {
  if (!path_absolute(path, out, size)) text_copy(out, size, path);
  return true;
}
}  // namespace

bool launch_find_map(const char* workdir, char* out, size_t size) {
  const char* map = g_lobby.selected_map;
  if (g_lobby.hosting && g_lobby.map_path[0] && file_exists(g_lobby.map_path)) {
    return found(g_lobby.map_path, out, size);
  }
  char path[260];
  if (map_target_path(map, path) && path[0] && file_exists(path)) {
    return found(path, out, size);
  }
  if (workdir[0]) {
    char beside_exe[528];
    if (path_join(beside_exe, sizeof beside_exe, workdir, map) && file_exists(beside_exe)) {
      return found(beside_exe, out, size);
    }
  }
  if (file_exists(map)) return found(map, out, size);
  chat_log_add("!! ERROR: map file not found: %s !!", map);
  chat_log_add("!! looked in: %s, %s, and the working directory.",
               g_settings.maps_dir[0] ? g_settings.maps_dir : "(maps dir not set)",
               workdir[0] ? workdir : "(workdir empty)");
  chat_log_add("!! every player must have the same .map file.");
  status_set("MAP FILE NOT FOUND.");
  return false;
}
