#pragma once

// The open-file dialog runs beside the frame loop, so that the lobby keeps being served
// while the player picks a file: as a child process on POSIX (zenity, else kdialog, or the
// program named by TALVEX_DIALOG, which takes zenity's arguments), as GetOpenFileNameW on
// a worker thread on Windows. One dialog at a time.

// What the answer is for; the caller gets it back with the answer.
enum FileDialogPurpose {
  DIALOG_NONE = 0,
  DIALOG_MAP_FILE,     // SEND .MAP
  DIALOG_MAPS_FOLDER,  // the maps folder of the settings screens
  DIALOG_EXECUTABLE,   // the game executable
  DIALOG_SCHEMA,       // an arguments schema
};

struct FileDialogRequest {
  FileDialogPurpose purpose;
  const char* title;
  const char* filter_label;    // e.g. "Map files", or null for none
  const char* filter_pattern;  // e.g. "*.map", or null for none
  int pick_folder;             // 1: choose a folder instead of a file
  const char* initial_path = nullptr;  // file or folder the dialog opens on, or null
  int all_files_filter = 0;            // 1: offer "All files" after the filter above
};

enum FileDialogStart {
  DIALOG_STARTED = 1,
  DIALOG_NO_PROGRAM = 0,  // neither zenity nor kdialog (nor TALVEX_DIALOG) is there
  DIALOG_START_FAILED = -1,
};

FileDialogStart file_dialog_start(const FileDialogRequest& request);
int file_dialog_open();  // a dialog is on the screen

// Once per frame: 1 when the dialog ended since the last call, with its purpose and the
// chosen path ("" when it was cancelled or failed); 0 while it runs or when none is open.
int file_dialog_poll(FileDialogPurpose* purpose, char* path, int path_size);

// Ends a dialog that is still open (the launcher is closing).
void file_dialog_close();

// The argument list given to a zenity-style program (TALVEX_DIALOG or zenity) and to
// kdialog for a request; argv[0] is the program. Kept apart so the rules can be tested
// without starting anything. Returns the number of arguments (the array ends in null).
constexpr int kDialogMaxArgs = 12;
constexpr int kDialogArgBytes = 600;
struct DialogArgv {
  char text[kDialogMaxArgs][kDialogArgBytes];
  const char* argv[kDialogMaxArgs + 1];
  int argc;
};
void dialog_argv_zenity(const char* program, const FileDialogRequest& request, DialogArgv* out);
void dialog_argv_kdialog(const char* program, const FileDialogRequest& request, DialogArgv* out);
