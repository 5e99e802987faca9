#include "ui/screens/settings_forms.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_ops.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"
#include "ui/file_dialog_step.h"

void settings_form_back(int from_host) {
  if (!irc_in_channel() || !g_app.return_to_irc) {
    g_app.screen = MENU;
    return;
  }
  g_app.return_to_irc = 0;
  if (from_host) g_lobby.hosting = 0;
  g_app.screen = IRC_LOBBY;
}

void settings_form_escape() { g_app.screen = MENU; }

void maps_folder_chosen(const char* path) {
  const char* cut = strrchr(path, '\\');
  if (!cut) cut = strrchr(path, '/');
  if (!cut) return;
  int n = static_cast<int>(cut - path);
  if (n >= static_cast<int>(sizeof g_settings.maps_dir)) return;  // would not fit whole
  memcpy(g_settings.maps_dir, path, static_cast<size_t>(n));
  g_settings.maps_dir[n] = '\0';
  status_set("MAPS DIR: %s", g_settings.maps_dir);
}

void browse_maps_folder() {
  char initial[260] = {0};
  if (g_settings.maps_dir[0]) {
    text_copy(initial, sizeof initial, g_settings.maps_dir);
    text_append(initial, sizeof initial, "/select.map");
  }
  dialog_answer_register(DIALOG_MAPS_FOLDER, maps_folder_chosen);
  FileDialogRequest request = {DIALOG_MAPS_FOLDER,
                               "Pick ANY file inside your maps folder (only the folder will be "
                               "remembered)",
                               "Map files", "*.map", 0};
  request.initial_path = initial;
  request.all_files_filter = 1;
  dialog_open_file(request, "NO FILE DIALOG (zenity or kdialog): type the maps folder into the field");
}
