/*
 * Converts text between UTF-8 and UTF-16 in two passes, one to measure and one to write; null,
 * empty or failed input gives an empty string.
 */
#include <windows.h>

#include "platform/win32/utf16.h"

std::wstring utf8_to_utf16(const char* text) {
  if (!text || !*text) return std::wstring();
  // Length -1 counts the terminator too: "abc" gives 4, and the resize below cuts it to 3.
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::string utf16_to_utf8(const wchar_t* text) {
  if (!text || !*text) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}
