/*
 * Carries a file choice from the request to its answer. dialog_open_file tries the desktop's
 * dialog program first and falls back to the path window drawn by the launcher itself when there
 * is none. Both routes end in the handler registered in g_answers for the request's purpose, so
 * registering has to come before the answer arrives. While a desktop dialog is open,
 * dialog_frame_step polls it and swallows clicks, and dialog_open_notice_draw tells the user what
 * the launcher is waiting for.
 */
#include "ui/file_dialog_step.h"

#include <SDL.h>

#include <cstring>

#include "app/redraw.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "lobby/map_transfer.h"
#include "platform/files.h"
#include "platform/text_copy.h"
#include "ui/kit.h"
#include "ui/path_entry.h"

namespace {
// Indexed by purpose. A null slot has no handler and its answer is dropped; registering again
// replaces the earlier handler.
DialogAnswer g_answers[DIALOG_SCHEMA + 1] = {};

void answer_entry(FileDialogPurpose purpose, const char* path) {
  if (purpose > DIALOG_NONE && purpose <= DIALOG_SCHEMA && g_answers[purpose]) {
    g_answers[purpose](path);
  }
}

// The path window's callback receives only a path, so each purpose needs a function of its own to
// bring the purpose back.
void answer_map_file(const char* path) { answer_entry(DIALOG_MAP_FILE, path); }
void answer_maps_folder(const char* path) { answer_entry(DIALOG_MAPS_FOLDER, path); }
void answer_executable(const char* path) { answer_entry(DIALOG_EXECUTABLE, path); }
void answer_schema(const char* path) { answer_entry(DIALOG_SCHEMA, path); }

// nullptr also tells dialog_open_file that the path window cannot serve this purpose.
PathEntryAnswer entry_answer(FileDialogPurpose purpose) {
  switch (purpose) {
    case DIALOG_MAP_FILE: return answer_map_file;
    case DIALOG_MAPS_FOLDER: return answer_maps_folder;
    case DIALOG_EXECUTABLE: return answer_executable;
    case DIALOG_SCHEMA: return answer_schema;
    default: return nullptr;
  }
}

// The folder part of a path ("" when it has none).
void folder_of(const char* path, char* out, size_t size) {
  text_copy(out, size, path);
  char* slash = std::strrchr(out, '/');
  // The root keeps its slash: "/maps/a.map" gives "/maps", but "/a.map" gives "/" where cutting at
  // the slash would leave nothing.
  if (slash) {
    *(slash == out ? slash + 1 : slash) = '\0';
  } else {
    out[0] = '\0';
  }
}

// Maps are offered from the maps folder (where received ones land); other files from the
// folder of the path the request starts on, else of the game executable.
void entry_folder(const FileDialogRequest& request, char* out, size_t size) {
  if (request.purpose == DIALOG_MAP_FILE || request.purpose == DIALOG_MAPS_FOLDER) {
    char target[260];
    // Only the folder of the result is used, so the map name passed in does not matter.
    map_target_path("x.map", target);
    folder_of(target, out, size);
    return;
  }
  const char* from = request.initial_path && request.initial_path[0] ? request.initial_path
                                                                      : g_settings.exe_path;
  folder_of(from, out, size);
}

void open_path_entry(const FileDialogRequest& request) {
  char folder[260];
  entry_folder(request, folder, sizeof folder);
  // The copy can lose its start path while the folder above was still worked out from the original
  // request.
  FileDialogRequest shown = request;
  // A start path that is no file (the maps folder's placeholder) gives way to the folder.
  if (shown.initial_path && !file_exists(shown.initial_path)) shown.initial_path = nullptr;
  path_entry_open(shown, folder, entry_answer(request.purpose));
  status_set("%s", "NO FILE DIALOG PROGRAM (zenity, kdialog): type or pick the path in the window");
}

// Pumping first moves waiting input into SDL's queue, so that clicks made while the dialog was
// open are flushed too and do not land on the screen below.
void flush_mouse_buttons() {
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
  SDL_FlushEvent(SDL_MOUSEBUTTONUP);
  g_app.clicked = 0;
  g_app.right_clicked = 0;
}
}  // namespace

void dialog_answer_register(FileDialogPurpose purpose, DialogAnswer answer) {
  if (purpose > DIALOG_NONE && purpose <= DIALOG_SCHEMA) g_answers[purpose] = answer;
}

// Returns 1 when either the dialog or the path window was opened. The caller's status text appears
// only if there is no dialog program and no path window for the purpose.
int dialog_open_file(const FileDialogRequest& request, const char* no_program_status) {
  switch (file_dialog_start(request)) {
    case DIALOG_STARTED:
      redraw_request();
      return 1;
    case DIALOG_NO_PROGRAM:
      if (entry_answer(request.purpose)) {
        open_path_entry(request);
        return 1;
      }
      status_set("%s", no_program_status);
      break;
    case DIALOG_START_FAILED: status_set("%s", "COULD NOT OPEN THE FILE DIALOG"); break;
  }
  return 0;
}

void dialog_frame_step() {
  // Comes before the early return because the path window is used exactly when no desktop dialog
  // is open.
  path_entry_take_click();
  if (!file_dialog_open()) return;
  g_app.clicked = 0;
  g_app.right_clicked = 0;
  FileDialogPurpose purpose = DIALOG_NONE;
  char path[1024];
  if (!file_dialog_poll(&purpose, path, sizeof path)) return;
  flush_mouse_buttons();
  // Asked for on a cancel as well, since the notice has to disappear either way.
  redraw_request();
  if (!path[0]) return;  // cancelled: nothing changes
  if (purpose > DIALOG_NONE && purpose <= DIALOG_SCHEMA && g_answers[purpose]) {
    g_answers[purpose](path);
  }
}

void dialog_open_notice_draw() {
  path_entry_draw();
  if (!file_dialog_open()) return;
  const Theme& t = theme_current();
  const char* text = "A FILE DIALOG IS OPEN - choose a file there or cancel it";
  // The 24 and 16 are the margins of 12 and 8 on both sides: a text 376 wide makes a box of 400,
  // which starts at x 250 in the 900 wide layout.
  int w = ui_text_width(g_app.font_ui, text) + 24;
  int h = ui_font_height(g_app.font_ui) + 16;
  int x = (900 - w) / 2;
  int y = 270;
  ui_cover(x, y, w, h, Rgb{0, 12, 0});
  ui_draw_rect(x, y, w, h, t.accent);
  ui_text(g_app.font_ui, x + 12, y + 8, t.accent, text);
}
