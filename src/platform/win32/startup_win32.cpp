#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/startup.h"
#include "platform/win32/utf16.h"

namespace {

bool handle_usable(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// A GUI program starts without standard streams; one started from cmd.exe or PowerShell
// takes that console for the streams nobody redirected.
void join_parent_console() {
  bool out_given = handle_usable(STD_OUTPUT_HANDLE);
  bool err_given = handle_usable(STD_ERROR_HANDLE);
  bool in_given = handle_usable(STD_INPUT_HANDLE);
  if (out_given && err_given && in_given) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  FILE* ignored = nullptr;
  if (!out_given) freopen_s(&ignored, "CONOUT$", "w", stdout);
  if (!err_given) freopen_s(&ignored, "CONOUT$", "w", stderr);
  if (!in_given) freopen_s(&ignored, "CONIN$", "r", stdin);
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace

void platform_startup(int* argc, char*** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide) {
    // Kept for the whole run, as the C runtime's own argv is.
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    for (int i = 0; i < count; ++i) texts.push_back(utf16_to_utf8(wide[i]));
    for (std::string& t : texts) pointers.push_back(&t[0]);
    pointers.push_back(nullptr);
    LocalFree(wide);
    *argc = count;
    *argv = pointers.data();
  }
  if (*argc > 1) join_parent_console();
}
