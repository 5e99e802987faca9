#pragma once
// The window's side of the open-file dialog: starting it with the right status message
// when no dialog program exists, keeping the screen from reacting to clicks while it is
// open, and handing the chosen path to whoever asked in the frame the dialog closes.
#include "platform/file_dialog.h"

// What runs with a chosen path (never called for a cancelled dialog). One per purpose;
// whoever opens a dialog registers its answer first.
typedef void (*DialogAnswer)(const char* path);
void dialog_answer_register(FileDialogPurpose purpose, DialogAnswer answer);

// Starts the dialog. When no dialog program is there the window's own path entry
// (ui/path_entry.h) opens instead and gives its answer the same way; no_program_status is
// shown only for a purpose it cannot serve. 1 when the dialog or the entry is open.
int dialog_open_file(const FileDialogRequest& request, const char* no_program_status);

// Once per frame, right after the events are read: while the dialog is open this frame's
// clicks are dropped; when it has just closed, the pending mouse buttons are flushed (the
// click that closed it must not reach the screen) and the answer is applied.
void dialog_frame_step();

// Drawn over the screen while a dialog is open; the path entry is drawn (and clicked)
// here too.
void dialog_open_notice_draw();
