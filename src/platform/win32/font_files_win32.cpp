#include <windows.h>

#include <string>
#include <vector>

#include "platform/font_files.h"
#include "platform/win32/utf16.h"

namespace {
// The folder of the running executable, with its trailing backslash; empty when unknown.
std::wstring executable_folder() {
  std::wstring path(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return std::wstring();
  path.resize(n);
  size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

}  // namespace

std::vector<std::string> font_find_candidates() {
  std::vector<std::string> paths = {"font.ttf"};
  std::wstring folder = executable_folder();
  if (!folder.empty()) paths.push_back(utf16_to_utf8((folder + L"font.ttf").c_str()));
  wchar_t windows[MAX_PATH] = L"";
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    std::wstring fonts = std::wstring(windows) + L"\\Fonts\\";
    for (const wchar_t* face : {L"consola.ttf", L"lucon.ttf", L"cour.ttf"}) {
      paths.push_back(utf16_to_utf8((fonts + face).c_str()));
    }
  }
  return paths;
}

std::string font_search_text() {
  std::string text;
  for (const std::string& path : font_candidates()) text += (text.empty() ? "" : ", ") + path;
  return text.empty() ? std::string("font.ttf in the working folder") : text;
}
