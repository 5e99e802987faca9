/*
 * Lists the entries directly inside one folder, either its files or its subfolders, as sorted
 * UTF-8 names without the path. Both public functions run the same search and differ only in the
 * flag they pass.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/dir_list.h"
#include "platform/win32/utf16.h"

namespace {
bool list_entries(const char* dir, bool folders, std::vector<std::string>* names) {
  names->clear();
  std::wstring pattern = dir && *dir ? utf8_to_utf16(dir) : std::wstring(L".");
  pattern += L"\\*";
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
  // A search that matches nothing succeeds with an empty list; other failures, such as a missing
  // folder, return false.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // In a do-while loop, continue still runs the FindNextFileW condition, so a skipped entry
    // moves the search on.
    if (folder != folders) continue;
    if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
    names->push_back(utf16_to_utf8(entry.cFileName));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(names->begin(), names->end());
  return true;
}
}  // namespace

bool dir_list_files(const char* dir, std::vector<std::string>* names) {
  return list_entries(dir, false, names);
}

bool dir_list_folders(const char* dir, std::vector<std::string>* names) {
  return list_entries(dir, true, names);
}
