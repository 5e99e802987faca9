// No dialog program is used until the dialog service is built.
#include "platform/file_dialog.h"

FileDialogStart file_dialog_start(const FileDialogRequest&) { return DIALOG_NO_PROGRAM; }
int file_dialog_open() { return 0; }
int file_dialog_poll(FileDialogPurpose* purpose, char* path, int path_size) {
  if (purpose) *purpose = DIALOG_NONE;
  if (path && path_size > 0) path[0] = '\0';
  return 0;
}
void file_dialog_close() {}
