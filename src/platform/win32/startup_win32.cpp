#include <windows.h>
#include <shellapi.h>

#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/startup.h"
#include "platform/win32/utf16.h"

namespace {

bool handle_usable(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// The console's code pages as they were before the program set its own; 0 when the
// program did not change them.
UINT g_saved_output_cp = 0;
UINT g_saved_input_cp = 0;

// The console belongs to the shell too: it gets its code pages back however the program
// ends normally (talvex-launcher.com restores them even after a crash).
void restore_code_pages() {
  if (g_saved_output_cp != 0) SetConsoleOutputCP(g_saved_output_cp);
  if (g_saved_input_cp != 0) SetConsoleCP(g_saved_input_cp);
  g_saved_output_cp = 0;
  g_saved_input_cp = 0;
}

void reopen_on_console(DWORD which, const char* device, const char* mode, FILE* stream) {
  FILE* ignored = nullptr;
  if (freopen_s(&ignored, device, mode, stream) != 0 || _fileno(stream) < 0) return;
  // A window program's C runtime leaves the system's handle alone; the platform layer
  // reads and writes through it.
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// A GUI program started from cmd.exe or PowerShell gets no standard streams; through
// talvex-launcher.com, which waits for it, it gets that program's. Either way it joins the
// console it was started from: it receives Ctrl+C and closing the window from there, and
// takes the console for the streams it was not given.
void join_parent_console() {
  // Wine attaches a window program to its parent's console by itself: that is the one.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
  if (!handle_usable(STD_OUTPUT_HANDLE)) reopen_on_console(STD_OUTPUT_HANDLE, "CONOUT$", "w", stdout);
  if (!handle_usable(STD_ERROR_HANDLE)) reopen_on_console(STD_ERROR_HANDLE, "CONOUT$", "w", stderr);
  if (!handle_usable(STD_INPUT_HANDLE)) reopen_on_console(STD_INPUT_HANDLE, "CONIN$", "r", stdin);
  // The program writes UTF-8; keys are read as UTF-16, but a console that turns a
  // terminal's bytes into keys (Wine's) decodes them by the input code page.
  UINT output_cp = GetConsoleOutputCP();
  UINT input_cp = GetConsoleCP();
  if (output_cp != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) g_saved_output_cp = output_cp;
  if (input_cp != CP_UTF8 && SetConsoleCP(CP_UTF8)) g_saved_input_cp = input_cp;
  if (g_saved_output_cp || g_saved_input_cp) std::atexit(restore_code_pages);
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
