/*
 * Writes a replacement for a file under a temporary name in the same folder, then renames it over
 * the target, so a reader finds either the old content or the new. A stream returned by begin goes
 * to either commit or abort, and both close it. A commit that fails removes the temporary file and
 * leaves the target as it was.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/text_copy.h"

namespace {

// The mode a freshly created target would get, or the mode of the file being replaced.
mode_t target_mode(const char* target) {
  struct stat st;
  if (stat(target, &st) == 0) return st.st_mode & 07777;
  // The mask can only be read by setting it, so it is put back at once. Mask 022 gives 0666 & ~022
  // = 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FILE* file_replace_begin(const char* target, char* temp_path, size_t temp_size) {
  const char* slash = std::strrchr(target, '/');
  // For "maps/a.txt" this is 5, slash included. Staying in that folder keeps the later rename
  // within one file system.
  size_t dir_len = slash ? static_cast<size_t>(slash - target) + 1 : 0;
  const char* name = target + dir_len;
  // folder + "." + name + ".XXXXXX" must fit completely, or the name would not be unique.
  if (dir_len + 1 + std::strlen(name) + 7 + 1 > temp_size) return nullptr;
  std::memcpy(temp_path, target, dir_len);
  temp_path[dir_len] = '\0';
  text_append(temp_path, temp_size, ".");
  text_append(temp_path, temp_size, name);
  text_append(temp_path, temp_size, ".XXXXXX");
  int fd = mkostemp(temp_path, O_CLOEXEC);
  if (fd < 0) return nullptr;
  fchmod(fd, target_mode(target));
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(temp_path);
  }
  return file;
}

int file_replace_commit(FILE* file, const char* temp_path, const char* target) {
  // The data must be on disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  bool ok = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
  // fclose stands first so that the stream is closed even when ok is already false.
  ok = (std::fclose(file) == 0) && ok;
  if (ok && std::rename(temp_path, target) == 0) return 0;
  unlink(temp_path);
  return -1;
}

void file_replace_abort(FILE* file, const char* temp_path) {
  std::fclose(file);
  unlink(temp_path);
}
