#include <windows.h>

#include <string>

#include "platform/error_text.h"
#include "platform/text_copy.h"
#include "platform/win32/utf16.h"

void error_text(int err, char* out, size_t size) {
  DWORD id = static_cast<DWORD>(err < 0 ? -err : err);
  wchar_t* message = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, id, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text;
  if (n > 0 && message) text = utf16_to_utf8(message);
  if (message) LocalFree(message);
  // One line: the system's texts end in a full stop and a line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  // Some texts name the file as an insert ("%1 is not a valid Win32 application"); the
  // caller names the file itself, so the insert reads as "the file".
  for (size_t at; (at = text.find("%1")) != std::string::npos;) text.replace(at, 2, "the file");
  // Empty when the system has no text for the number (Wine's table is thin).
  text_copy(out, size, text.c_str());
}
