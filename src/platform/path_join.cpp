/*
 * Joins a folder and a name and reports whether the whole path fit.
 */
#include <cstdio>

#include "platform/files.h"

bool path_join(char* out, size_t size, const char* dir, const char* name) {
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  int n = std::snprintf(out, size, "%s%c%s", dir, separator, name);
  // snprintf returns the full length without the null, so n equal to size is already cut.
  return n >= 0 && static_cast<size_t>(n) < size;
}
