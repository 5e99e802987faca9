/*
 * Finds the folder the program runs from, reads environment variables as UTF-8 and creates a
 * folder together with its missing parents.
 */
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "platform/program_place.h"
#include "platform/win32/utf16.h"

std::string program_folder() {
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  // A path that was cut to fit returns the full buffer size, so it counts as a failure.
  if (n == 0 || n >= path.size()) return std::string();
  path.resize(n);
  size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::string() : utf16_to_utf8(path.substr(0, cut).c_str());
}

bool env_text(const char* name, std::string* out) {
  std::wstring wide = utf8_to_utf16(name);
  DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (n == 0) return false;
  std::vector<wchar_t> value(n + 1, L'\0');
  // The value may have grown since its size was asked; the call then returns the larger size
  // needed and nothing is handed out.
  if (GetEnvironmentVariableW(wide.c_str(), value.data(), n + 1) >= n + 1) return false;
  *out = utf16_to_utf8(value.data());
  return true;
}

bool fs_make_directories(const std::string& path, bool) {
  if (path.empty()) return false;
  std::wstring wide = utf8_to_utf16(path.c_str());
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  size_t cut = path.find_last_of("\\/");
  // "C:" and "\\server\share" are not folders one can make.
  if (cut != std::string::npos && cut > 2 && !fs_make_directories(path.substr(0, cut), false)) {
    return false;
  }
  // Creation also fails when someone else made the folder in between, so the attributes are read
  // again and an existing folder counts as success.
  if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
  attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
