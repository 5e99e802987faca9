#pragma once
// Choosing the game executable and its arguments schema from the screens.

// The executable path field with its not-found warning (host and join settings).
void draw_exe_field(int x, int y, int w, int h);
// Opens the executable dialog; its answer sets the path and loads the schema beside it.
void browse_executable();
// Opens the schema dialog; its answer loads the schema and opens the editor.
void browse_schema();

// The schema dialog's answer (a cancelled dialog changes nothing): when the file loads,
// the editor opens on the shared entries for a host, on the personal ones for a client.
// The executable dialog's answer is executable_chosen (args/exe_choice.h).
void schema_dialog_chosen(const char* path);
