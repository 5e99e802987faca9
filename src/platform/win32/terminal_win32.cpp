// Standard input as a console on Windows: console keys are read as events, so nothing
// waits for Enter and nothing blocks; a pipe or file is read as it comes.
#include <windows.h>

#include <string>

#include "platform/terminal.h"
#include "platform/win32/utf16.h"

namespace {
HANDLE g_in = nullptr;
DWORD g_saved_mode = 0;
bool g_console = false;
bool g_ended_input = false;

// Key presses waiting in the console, as UTF-8; other events are taken and dropped.
int read_console_keys(char* out, int size) {
  int used = 0;
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(g_in, &waiting) || waiting == 0) break;
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(g_in, &record, 1, &got) || got == 0) break;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    wchar_t c = record.Event.KeyEvent.uChar.UnicodeChar;
    if (c == 0) continue;
    wchar_t one[2] = {c, 0};
    std::string bytes = utf16_to_utf8(one);
    for (WORD r = 0; r < record.Event.KeyEvent.wRepeatCount; ++r) {
      if (used + static_cast<int>(bytes.size()) > size) return used;
      bytes.copy(out + used, bytes.size());
      used += static_cast<int>(bytes.size());
    }
    if (used >= size) break;
  }
  return used;
}

int read_stream(char* out, int size) {
  DWORD type = GetFileType(g_in);
  if (type == FILE_TYPE_PIPE) {
    DWORD available = 0;
    if (!PeekNamedPipe(g_in, nullptr, 0, nullptr, &available, nullptr)) {
      g_ended_input = true;  // the writer closed its end
      return -1;
    }
    if (available == 0) return 0;
  }
  DWORD got = 0;
  if (!ReadFile(g_in, out, static_cast<DWORD>(size), &got, nullptr) || got == 0) {
    g_ended_input = true;
    return -1;
  }
  return static_cast<int>(got);
}
}  // namespace

void terminal_input_begin() {
  if (g_console) return;
  g_in = GetStdHandle(STD_INPUT_HANDLE);
  if (g_in == nullptr || g_in == INVALID_HANDLE_VALUE) return;
  if (!GetConsoleMode(g_in, &g_saved_mode)) return;
  // Keys one at a time and unechoed (the program echoes itself); Ctrl+C stays a signal to
  // the control handler, so the program quits through its normal shutdown.
  DWORD mode = g_saved_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  mode |= ENABLE_PROCESSED_INPUT;
  if (SetConsoleMode(g_in, mode)) g_console = true;
}

int terminal_input_read(char* out, int size) {
  if (g_ended_input) return -1;
  if (!g_in) g_in = GetStdHandle(STD_INPUT_HANDLE);
  if (g_in == nullptr || g_in == INVALID_HANDLE_VALUE) {
    g_ended_input = true;
    return -1;
  }
  if (size <= 0) return 0;
  if (g_console) return read_console_keys(out, size);
  DWORD mode = 0;
  if (GetConsoleMode(g_in, &mode)) return read_console_keys(out, size);
  return read_stream(out, size);
}

bool terminal_input_is_tty() { return g_console; }

void terminal_input_end() {
  if (!g_console) return;
  SetConsoleMode(g_in, g_saved_mode);
  g_console = false;
}
