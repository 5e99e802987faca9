/*
 * Answers questions about paths through stat, stdio and the environment, and writes its results
 * into buffers the caller owns. Relative paths are made absolute by joining them to the working
 * folder, and program names are looked up along PATH.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/text_copy.h"

bool file_exists(const char* path) {
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0) return false;
  return !S_ISDIR(st.st_mode);
}

// Returns the number of bytes read, which is below size for a shorter file and 0 for an empty one;
// -1 means the file did not open.
int file_read_prefix(const char* path, unsigned char* out, int size) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  size_t n = std::fread(out, 1, static_cast<size_t>(size), f);
  std::fclose(f);
  return static_cast<int>(n);
}

void home_dir(char* out, size_t size) {
  const char* home = std::getenv("HOME");
  text_copy(out, size, home ? home : "");
}

void current_dir(char* out, size_t size) {
  if (!getcwd(out, size)) text_copy(out, size, ".");
}

bool path_absolute(const char* path, char* out, size_t size) {
  if (path[0] == '/') {
    int n = std::snprintf(out, size, "%s", path);
    // snprintf returns the length it wanted to write, so n equal to size already means that the
    // last character was cut.
    return n >= 0 && static_cast<size_t>(n) < size;
  }
  char cwd[4096];
  current_dir(cwd, sizeof cwd);
  return path_join(out, size, cwd, path);
}

namespace {
bool is_executable_file(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}
}  // namespace

int find_program(const char* name, char* out, size_t size) {
  if (!name || !*name) return 0;
  // A name with a slash is already a path, so PATH is not consulted for it.
  if (std::strchr(name, '/')) {
    if (!is_executable_file(name)) return 0;
    text_copy(out, size, name);
    return 1;
  }
  const char* path = std::getenv("PATH");
  if (!path) return 0;
  while (*path) {
    const char* end = std::strchr(path, ':');
    size_t len = end ? static_cast<size_t>(end - path) : std::strlen(path);
    char candidate[4096];
    // An empty entry stands for the working folder: "/bin::/usr/bin" tries /bin, then ./, then
    // /usr/bin.
    if (len == 0) {
      std::snprintf(candidate, sizeof candidate, "./%s", name);
    } else {
      std::snprintf(candidate, sizeof candidate, "%.*s/%s", static_cast<int>(len), path, name);
    }
    if (is_executable_file(candidate)) {
      text_copy(out, size, candidate);
      return 1;
    }
    if (!end) break;
    path = end + 1;
  }
  return 0;
}

FILE* file_open(const char* path, const char* mode) { return std::fopen(path, mode); }
