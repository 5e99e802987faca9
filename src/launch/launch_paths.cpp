/*
 * Takes the folder part of an executable path by cutting at its last backslash, or last slash when
 * it has none; a bare file name gives an empty result.
 */
#include <cstring>

#include "launch/launch_ops.h"
#include "platform/text_copy.h"

void game_workdir(const char* exe_path, char* out, size_t size) {
  const char* sep = std::strrchr(exe_path, '\\');
  if (!sep) sep = std::strrchr(exe_path, '/');
  out[0] = '\0';
  if (!sep || sep == exe_path) return;
  size_t len = static_cast<size_t>(sep - exe_path);
  if (len >= size) len = size - 1;
  std::memcpy(out, exe_path, len);
  out[len] = '\0';
}
