/*
 * Opens, tests and reads files, and finds folders and programs, with UTF-8 paths outside and
 * UTF-16 inside. Results go into buffers of the caller's size, and a path that does not fit is
 * replaced by a fallback or reported as a failure instead of being cut.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/text_copy.h"
#include "platform/win32/utf16.h"

FILE* file_open(const char* path, const char* mode) {
  if (!path || !*path) return nullptr;
  // "N": the handle is not inherited by a game started later.
  std::wstring wmode = utf8_to_utf16(mode) + L"N";
  return _wfopen(utf8_to_utf16(path).c_str(), wmode.c_str());
}

bool file_exists(const char* path) {
  if (!path || !*path) return false;
  DWORD attributes = GetFileAttributesW(utf8_to_utf16(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int file_read_prefix(const char* path, unsigned char* out, int size) {
  FILE* f = file_open(path, "rb");
  if (!f) return -1;
  size_t n = std::fread(out, 1, static_cast<size_t>(size), f);
  std::fclose(f);
  // The count is below size when the file is shorter; -1 is kept for a file that did not open.
  return static_cast<int>(n);
}

void home_dir(char* out, size_t size) {
  const wchar_t* home = _wgetenv(L"USERPROFILE");
  std::string utf8 = home ? utf16_to_utf8(home) : std::string();
  text_copy(out, size, utf8.size() < size ? utf8.c_str() : "");
}

void current_dir(char* out, size_t size) {
  wchar_t dir[MAX_PATH * 4];
  DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, dir);
  // When the buffer is too small the call returns the size it needs, so a large n is a failure
  // too.
  if (n == 0 || n >= MAX_PATH * 4) {
    text_copy(out, size, ".");
    return;
  }
  std::string utf8 = utf16_to_utf8(dir);
  // A folder that does not fit would be a wrong folder, not a shorter one.
  text_copy(out, size, utf8.size() < size ? utf8.c_str() : ".");
}

bool path_absolute(const char* path, char* out, size_t size) {
  std::wstring wide = utf8_to_utf16(path);
  wchar_t full[MAX_PATH * 4];
  DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, full, nullptr);
  if (n == 0 || n >= MAX_PATH * 4) return false;
  std::string utf8 = utf16_to_utf8(full);
  // Equal sizes fail as well, because the ending zero needs one more byte.
  if (utf8.size() >= size) return false;
  text_copy(out, size, utf8.c_str());
  return true;
}

int find_program(const char* name, char* out, size_t size) {
  if (!name || !*name) return 0;
  std::wstring wname = utf8_to_utf16(name);
  // A name with a separator is taken as a path: it is only checked, not searched for, and gets no
  // ".exe" added.
  if (std::strchr(name, '/') || std::strchr(name, '\\')) {
    if (!file_exists(name)) return 0;
    text_copy(out, size, name);
    return 1;
  }
  wchar_t found[MAX_PATH * 4];
  // The extension is added only to names that have none, so "game" is searched for as "game.exe".
  DWORD n = SearchPathW(nullptr, wname.c_str(), L".exe", MAX_PATH * 4, found, nullptr);
  if (n == 0 || n >= MAX_PATH * 4) return 0;
  std::string utf8 = utf16_to_utf8(found);
  if (utf8.size() >= size) return 0;
  text_copy(out, size, utf8.c_str());
  return 1;
}
