/*
 * Handles leaving the settings forms and choosing the maps folder. Browsing registers
 * maps_folder_chosen as the answer handler and then opens the dialog; the handler reduces the
 * answer to a folder, stores it in g_settings and reports it on the status line.
 */
#include "ui/screens/settings_forms.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_ops.h"
#include "lobby/player_table.h"
#include "platform/files.h"
#include "platform/text_copy.h"
#include "ui/file_dialog_step.h"

void settings_form_back(int from_host) {
  if (!irc_in_channel() || !g_app.return_to_irc) {
    g_app.screen = MENU;
    return;
  }
  // The mark is used up here, so a later BACK leads to the menu unless it is set again.
  g_app.return_to_irc = 0;
  if (from_host) g_lobby.hosting = 0;
  g_app.screen = IRC_LOBBY;
}

void settings_form_escape() { g_app.screen = MENU; }

// The answer is the folder itself; a dialog program that still answers with a file in
// it (a TALVEX_DIALOG of old) gives that file's folder.
void maps_folder_chosen(const char* path) {
  char folder[sizeof g_settings.maps_dir];
  // A shortened path would name a different folder, so the old setting stays.
  if (std::strlen(path) >= sizeof folder) return;  // would not fit whole
  text_copy(folder, sizeof folder, path);
  if (file_exists(path)) {
    char* cut = std::strrchr(folder, '\\');
    char* slash = std::strrchr(folder, '/');
    // The later of the two separators wins: "C:\maps/a.map" is cut at the slash and gives
    // "C:\maps".
    if (!cut || (slash && slash > cut)) cut = slash;
    if (!cut) return;
    *cut = '\0';
  }
  size_t n = std::strlen(folder);
  while (n > 1 && (folder[n - 1] == '/' || folder[n - 1] == '\\') && folder[n - 2] != ':') folder[--n] = '\0';
  if (!folder[0]) return;
  text_copy(g_settings.maps_dir, sizeof g_settings.maps_dir, folder);
  status_set("MAPS DIR: %s", g_settings.maps_dir);
}

void browse_maps_folder() {
  dialog_answer_register(DIALOG_MAPS_FOLDER, maps_folder_chosen);
  FileDialogRequest request = {DIALOG_MAPS_FOLDER, "Choose your maps folder", nullptr, nullptr, 1};
  // With no folder set the dialog gets null instead of an empty path.
  request.initial_path = g_settings.maps_dir[0] ? g_settings.maps_dir : nullptr;
  dialog_open_file(request, "NO FOLDER DIALOG (zenity or kdialog): type the maps folder into the field");
}
