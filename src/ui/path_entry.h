#pragma once
// The window's own path entry, for where no file-dialog program exists: a text field with
// the folder's files listed below it as choices. Return (or PICK) hands the typed path to
// the request's answer, Escape (or CANCEL) closes it without one. While it is open the
// screen under it gets no clicks, Return, Escape, Tab or wheel.
#include <SDL.h>

#include "platform/file_dialog.h"

typedef void (*PathEntryAnswer)(const char* path);

// folder: the folder whose files are offered ("" = the working directory); the field
// starts with request.initial_path when it has one, else with the folder. Its folders
// are offered too, and ".." above them: clicking one opens it. With request.pick_folder
// only folders are offered and the answer is a folder.
void path_entry_open(const FileDialogRequest& request, const char* folder, PathEntryAnswer answer);
bool path_entry_is_open();

// Frame hooks: take this frame's click away from the screen (before the screen is drawn),
// and draw the entry over the screen (after it), handling that click.
void path_entry_take_click();
void path_entry_draw();

// Keys and wheel while open; true when the entry used them.
bool path_entry_key(SDL_Keycode key);
bool path_entry_wheel(int dy);

// The files of the list: every file when pattern is null or empty or all is set, else
// those ending in the pattern's extension ("*.map"), in any letter case.
bool path_entry_offers(const char* name, const char* pattern, int all);

// A typed path with a leading "~" (alone or before a separator) read as home; false when
// the result does not fit in size bytes.
bool path_expand_home(const char* typed, const char* home, char* out, size_t size);

// The folder above folder ("/" above "/games", "C:\\" above "C:\\Games"); false at a root
// or for a bare name.
bool path_parent(const char* folder, char* out, size_t size);
