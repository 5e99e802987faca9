#include "ui/file_dialog_step.h"

#include <SDL.h>

#include "app/redraw.h"
#include "app/status_line.h"
#include "ui/kit.h"

namespace {
DialogAnswer g_answers[DIALOG_SCHEMA + 1] = {};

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

int dialog_open_file(const FileDialogRequest& request, const char* no_program_status) {
  switch (file_dialog_start(request)) {
    case DIALOG_STARTED:
      redraw_request();
      return 1;
    case DIALOG_NO_PROGRAM: status_set("%s", no_program_status); break;
    case DIALOG_START_FAILED: status_set("%s", "COULD NOT OPEN THE FILE DIALOG"); break;
  }
  return 0;
}

void dialog_frame_step() {
  if (!file_dialog_open()) return;
  g_app.clicked = 0;
  g_app.right_clicked = 0;
  FileDialogPurpose purpose = DIALOG_NONE;
  char path[1024];
  if (!file_dialog_poll(&purpose, path, sizeof path)) return;
  flush_mouse_buttons();
  redraw_request();
  if (!path[0]) return;  // cancelled: nothing changes
  if (purpose > DIALOG_NONE && purpose <= DIALOG_SCHEMA && g_answers[purpose]) {
    g_answers[purpose](path);
  }
}

void dialog_open_notice_draw() {
  if (!file_dialog_open()) return;
  const Theme& t = theme_current();
  const char* text = "A FILE DIALOG IS OPEN - choose a file there or cancel it";
  int w = ui_text_width(g_app.font_ui, text) + 24;
  int h = ui_font_height(g_app.font_ui) + 16;
  int x = (900 - w) / 2;
  int y = 270;
  ui_cover(x, y, w, h, Rgb{0, 12, 0});
  ui_draw_rect(x, y, w, h, t.accent);
  ui_text(g_app.font_ui, x + 12, y + 8, t.accent, text);
}
