#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/file_store.h"
#include "platform/posix/file_store_steps.h"

namespace {

bool copy_all(int in, int out) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

}  // namespace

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
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
#else
  errno = ENOSYS;
#endif
  if (!fs_step_unsupported(errno)) return false;
  // Older kernels and file systems served in user space (exFAT or NTFS through FUSE, some
  // network shares) refuse the flag. A hard link fails when the name exists, where a
  // plain rename would replace it; FAT and exFAT have no hard links either.
  if (link(from, to) == 0) {
    unlink(from);
    return true;
  }
  if (!fs_step_unsupported(errno)) return false;
  return fs_store_by_copy(from, to);
}

bool fs_step_unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

bool fs_store_by_copy(const char* from, const char* to) {
  // O_EXCL takes the name only while nobody holds it, so nothing is ever replaced; the
  // bytes then go into that new file of ours, which is removed again if they do not all
  // arrive.
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = copy_all(in, out) && fsync(out) == 0;
  ok = close(out) == 0 && ok;
  close(in);
  if (!ok) {
    unlink(to);
    return false;
  }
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
