#include <windows.h>

#include <string>
#include <vector>

#include "platform/app_folders.h"
#include "platform/font_files.h"
#include "platform/win32/utf16.h"

std::vector<std::string> font_find_candidates() {
  // All of them, found or not: a font.ttf put in place later in the run still counts.
  std::vector<std::string> paths = app_read_paths("font.ttf");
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
  return text;
}
