#include <cstdio>

#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "launch/launch_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/files.h"
#include "platform/text_copy.h"

bool launch_find_map(const char* workdir, char* out, size_t size) {
  const char* map = g_lobby.selected_map;
  if (g_lobby.hosting && g_lobby.map_path[0] && file_exists(g_lobby.map_path)) {
    text_copy(out, size, g_lobby.map_path);
    return true;
  }
  char path[260];
  if (map_target_path(map, path) && path[0] && file_exists(path)) {
    text_copy(out, size, path);
    return true;
  }
  if (workdir[0]) {
    char beside_exe[528];
    if (path_join(beside_exe, sizeof beside_exe, workdir, map) && file_exists(beside_exe)) {
      text_copy(out, size, beside_exe);
      return true;
    }
  }
  if (file_exists(map)) {
    text_copy(out, size, map);
    return true;
  }
  chat_log_add("!! ERROR: map file not found: %s !!", map);
  chat_log_add("!! looked in: %s, %s, and the working directory.",
               g_settings.maps_dir[0] ? g_settings.maps_dir : "(maps dir not set)",
               workdir[0] ? workdir : "(workdir empty)");
  chat_log_add("!! every player must have the same .map file.");
  status_set("MAP FILE NOT FOUND.");
  return false;
}
