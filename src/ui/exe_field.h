#pragma once
// Choosing the game executable and its arguments schema from the screens.
#include "platform/file_dialog.h"

// The executable path field with its not-found warning (host and join settings).
void draw_exe_field(int x, int y, int w, int h);

// Opens the executable dialog; its answer sets the path and loads the schema beside it.
void browse_executable();
// The same from the game lobby: when the answer changes the path, the other players are
// told the new executable (switch_executable).
void browse_executable_from_lobby();
// Opens the schema dialog; its answer loads the schema and opens the editor.
void browse_schema();

// Applies a finished dialog's answer when it is one of the two above: returns 1 when it
// was (whether chosen or cancelled), 0 for another purpose. An empty path is a cancel,
// which changes nothing. Whoever polls the dialog service hands every answer here.
int exe_dialog_answer(FileDialogPurpose purpose, const char* path);
