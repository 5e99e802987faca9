/*
 * Finds the folder of the running program, reads environment variables and creates folders
 * together with their missing parents.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/program_place.h"

std::string program_folder() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string exe(path, static_cast<size_t>(n));
  size_t cut = exe.find_last_of('/');
  if (cut == std::string::npos) return std::string();
  // A program directly under the root has cut 0 and must give "/", not an empty string.
  return cut == 0 ? std::string("/") : exe.substr(0, cut);
}

// A variable that is set but empty still returns true; an unset one leaves *out untouched.
bool env_text(const char* name, std::string* out) {
  const char* value = std::getenv(name);
  if (!value) return false;
  *out = value;
  return true;
}

bool fs_make_directories(const std::string& path, bool owner_only) {
  struct stat st;
  if (path.empty()) return false;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t cut = path.find_last_of('/');
  // Parents come first: "a/b/c" asks for "a/b", which asks for "a".
  if (cut != std::string::npos && cut > 0 && !fs_make_directories(path.substr(0, cut), owner_only)) {
    return false;
  }
  if (mkdir(path.c_str(), owner_only ? 0700 : 0755) == 0) return true;
  // Another process may have made the folder since the first stat, which counts as success.
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
