#include <windows.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "platform/file_replace.h"
#include "platform/file_store.h"
#include "platform/text_copy.h"
#include "platform/win32/utf16.h"

FILE* file_replace_begin(const char* target, char* temp_path, size_t temp_size) {
  // The temporary file lies beside the target so that the final rename never crosses a
  // volume; fs_create_unique_file gives it a name nobody else holds.
  FILE* file = fs_create_unique_file(target, temp_path, temp_size);
  return file;
}

int file_replace_commit(FILE* file, const char* temp_path, const char* target) {
  bool ok = std::fflush(file) == 0 && !std::ferror(file) && _commit(_fileno(file)) == 0;
  ok = (std::fclose(file) == 0) && ok;
  // The one place a file is replaced on purpose: the settings, written whole beside it.
  if (ok && MoveFileExW(utf8_to_utf16(temp_path).c_str(), utf8_to_utf16(target).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  fs_remove_file(temp_path);
  return -1;
}

void file_replace_abort(FILE* file, const char* temp_path) {
  std::fclose(file);
  fs_remove_file(temp_path);
}
