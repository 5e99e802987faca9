/*
 * Draws the game executable's path field and opens the file dialogs that choose the executable or
 * an arguments schema. Opening a dialog does not wait for its result: each browse function first
 * registers a handler for its purpose, and the dialog step calls that handler once a path is
 * chosen. The field and the executable dialog share g_settings.exe_path, which is looked up on
 * disk at every draw.
 */
#include "ui/exe_field.h"

#include "app/settings.h"
#include "app/status_line.h"
#include "args/args_schema.h"
#include "args/exe_choice.h"
#include "lobby/player_table.h"
#include "platform/files.h"
#include "ui/file_dialog_step.h"
#include "ui/kit.h"
#include "ui/screens/args_editor.h"

namespace {
const char kCaption[] = "PATH TO DUKE3D EXECUTABLE (xDuke / compatible port)";
const char kNotFound[] = "[ NOT FOUND ]";
const int kWarningGap = 4;
}  // namespace

void schema_dialog_chosen(const char* path) {
  if (!schema_load(path)) return;
  args_editor_show(g_lobby.hosting ? 0 : 1);
}

void draw_exe_field(int x, int y, int w, int h) {
  // An empty path counts as not chosen yet and gets the plain caption, not the warning.
  bool missing = g_settings.exe_path[0] != '\0' && !file_exists(g_settings.exe_path);
  // One caption: the field's own, or the red one with the warning in its place.
  ui_text_field(x, y, w, h, missing ? nullptr : kCaption, g_settings.exe_path,
                static_cast<int>(sizeof g_settings.exe_path), 0);
  if (!missing) return;
  const Rgb error = theme_current().error;
  TTF_Font* font = g_app.font_small;
  int caption_y = y - ui_font_height(font) - 2;
  ui_draw_rect(x, y, w, h, error);
  ui_text(font, x, caption_y, error, kCaption);
  // Right-aligned inside the field's edge: with x 100, w 400 and a warning 80 wide it starts at
  // 416.
  ui_text(font, x + w - kWarningGap - ui_text_width(font, kNotFound), caption_y, error, kNotFound);
}

void browse_executable() {
  dialog_answer_register(DIALOG_EXECUTABLE, executable_chosen);
  FileDialogRequest request = {DIALOG_EXECUTABLE, "Select your Duke3D port executable",
                               "Duke3D port executables (*.exe)", "*.exe", 0};
  request.initial_path = g_settings.exe_path;
  request.all_files_filter = 1;
  dialog_open_file(request, "NO FILE DIALOG (zenity or kdialog): type the executable path into the field");
}

// No start path is set here, so the built-in path window begins in the game executable's folder.
void browse_schema() {
  dialog_answer_register(DIALOG_SCHEMA, schema_dialog_chosen);
  FileDialogRequest request = {DIALOG_SCHEMA, "Select your port's args schema (.json)",
                               "Talvex Launcher Args Schema (*.json)", "*.json", 0};
  request.all_files_filter = 1;
  dialog_open_file(request, "NO FILE DIALOG (zenity or kdialog): put the schema beside the executable");
}
