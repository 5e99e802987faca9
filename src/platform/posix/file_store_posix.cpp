#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/file_store.h"

bool fs_is_directory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool fs_make_directory(const char* path) { return mkdir(path, 0755) == 0; }

FILE* fs_create_unique_file(const char* base_path, char* out_path, size_t out_size) {
  int n = std::snprintf(out_path, out_size, "%s.part-XXXXXX", base_path);
  if (n < 0 || static_cast<size_t>(n) >= out_size) {
    if (out_size > 0) out_path[0] = '\0';
    return nullptr;
  }
  int fd = mkostemp(out_path, O_CLOEXEC);
  if (fd < 0) {
    out_path[0] = '\0';
    return nullptr;
  }
  // mkstemp makes the file private; a finished map is an ordinary shared file.
  fchmod(fd, 0644);
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(out_path);
    out_path[0] = '\0';
  }
  return file;
}

bool fs_remove_file(const char* path) { return unlink(path) == 0; }

bool fs_rename_no_replace(const char* from, const char* to) {
  // link fails when the name exists, where rename would replace it.
  if (link(from, to) != 0) return false;
  unlink(from);
  return true;
}

bool fs_file_stamp(FILE* file, FileStamp* out) {
  struct stat st;
  if (!file || fstat(fileno(file), &st) != 0) return false;
  out->size = static_cast<long long>(st.st_size);
  out->modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}
