#include "ui/exe_field.h"

#include <SDL.h>

#include <cstring>

#include "app/settings.h"
#include "app/status_line.h"
#include "args/args_schema.h"
#include "args/exe_choice.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/files.h"
#include "ui/kit.h"
#include "platform/text_copy.h"
#include "ui/screens/args_editor.h"

namespace {
const char kCaption[] = "PATH TO DUKE3D EXECUTABLE (xDuke / compatible port)";
const char kNotFound[] = "[ NOT FOUND ]";
const int kWarningGap = 4;

// Set while the open executable dialog was started from the lobby.
bool announce_choice = false;

void start_dialog(FileDialogPurpose purpose, const char* title, const char* filter_label,
                  const char* pattern) {
  FileDialogRequest request{purpose, title, filter_label, pattern, 0};
  FileDialogStart started = file_dialog_start(request);
  if (started == DIALOG_NO_PROGRAM) {
    status_set("No file dialog program (zenity or kdialog): type the path into the field.");
  } else if (started == DIALOG_START_FAILED) {
    status_set("The file dialog could not be opened.");
  }
}

// The click that closed the dialog must not press what lies under the pointer.
void swallow_pending_clicks() {
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
  SDL_FlushEvent(SDL_MOUSEBUTTONUP);
  g_app.clicked = 0;
}

void schema_chosen(const char* path) {
  if (!schema_load(path)) return;
  editor_open = 1;
  editor_personal = g_lobby.hosting ? 0 : 1;
}
}  // namespace

void draw_exe_field(int x, int y, int w, int h) {
  ui_text_field(x, y, w, h, kCaption, g_settings.exe_path, static_cast<int>(sizeof g_settings.exe_path),
                0);
  if (g_settings.exe_path[0] == '\0' || file_exists(g_settings.exe_path)) return;
  const Rgb error = theme_current().error;
  int caption_y = y - ui_font_height(g_app.font_ui) - 2;
  ui_draw_rect(x, y, w, h, error);
  ui_text(g_app.font_ui, x, caption_y, error, kCaption);
  ui_text(g_app.font_ui, x + w - kWarningGap - ui_text_width(g_app.font_ui, kNotFound), caption_y,
          error, kNotFound);
}

void browse_executable() {
  announce_choice = false;
  start_dialog(DIALOG_EXECUTABLE, "Select your Duke3D port executable",
               "Duke3D port executables (*.exe)", "*.exe");
}

void browse_executable_from_lobby() {
  browse_executable();
  announce_choice = file_dialog_open() != 0;
}

void browse_schema() {
  start_dialog(DIALOG_SCHEMA, "Select your port's args schema (.json)",
               "Talvex Launcher Args Schema (*.json)", "*.json");
}

int exe_dialog_answer(FileDialogPurpose purpose, const char* path) {
  if (purpose != DIALOG_EXECUTABLE && purpose != DIALOG_SCHEMA) return 0;
  if (path && path[0]) {
    if (purpose == DIALOG_SCHEMA) {
      schema_chosen(path);
    } else {
      char before[sizeof g_settings.exe_path];
      text_copy(before, sizeof before, g_settings.exe_path);
      executable_chosen(path);
      if (announce_choice && std::strcmp(before, g_settings.exe_path) != 0) switch_executable();
    }
  }
  if (purpose == DIALOG_EXECUTABLE) announce_choice = false;
  swallow_pending_clicks();
  return 1;
}
