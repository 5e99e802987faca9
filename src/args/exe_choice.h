#pragma once
#include <cstddef>

// Choosing the game executable: where its schema is looked for and what the choice does.

// The folder part of an executable path: the path cut at its last "/" or "\", whichever
// comes later; empty when it has neither (the working directory is meant). A path whose
// only separator is its first character keeps that separator: the root folder.
void exe_folder(const char* exe_path, char* out, size_t size);

// The base name: the file name after the folder, without its last extension.
void exe_base_name(const char* exe_path, char* out, size_t size);

// Picks the schema file beside the executable: among the ".json" files of its folder
// (extension in any case), the one whose name without its last extension equals the
// executable's base name in any letter case; otherwise the first in name order. Fills
// name (the bare file name) and path (folder and name, the bare name when the folder is
// empty) and returns 1, or returns 0 when the folder holds no ".json" file.
int schema_beside_exe(const char* exe_path, char* name, size_t name_size, char* path,
                      size_t path_size);

// The player chose a new executable: it becomes exe_path, and the schema beside it is
// loaded, which sets the game mode from it; without one (or when it fails to load) the
// game mode is emptied. Leaves one text on the status line.
void executable_chosen(const char* chosen_path);

// Every frame and at start-up: when exe_path names a file other than the one whose schema
// was last looked for (set from launcher.cfg, the command line or typed into a field), the
// schema beside it is loaded as a chosen executable's is. Quiet when there is none. A path
// that names no file is looked at again as soon as it changes, otherwise a second later
// (the game may be installed meanwhile).
void executable_schema_follow();
