// Standard input as a console on Windows: console keys are read as events, so nothing
// waits for Enter and nothing blocks; a pipe or file is read as it comes.
#include <winsock2.h>  // before windows.h: the wake event's header needs Winsock 2
#include <windows.h>

#include <mutex>
#include <string>
#include <thread>

#include "platform/terminal.h"
#include "platform/win32/utf16.h"
#include "platform/win32/wake_event_win32.h"

namespace {
HANDLE g_in = nullptr;
DWORD g_saved_mode = 0;
bool g_console = false;
bool g_ended_input = false;

// A letter outside the Basic Multilingual Plane comes as two key events, one UTF-16
// surrogate each: the first waits here for the second.
wchar_t g_high_surrogate = 0;

// The character a key event types, or 0. Keys type on the way down; a character composed
// with Alt and the number pad arrives as Alt goes up.
wchar_t typed_char(const KEY_EVENT_RECORD& key) {
  wchar_t c = key.uChar.UnicodeChar;
  if (key.bKeyDown || key.wVirtualKeyCode == VK_MENU) return c;
  return 0;
}

// Key presses waiting in the console, as UTF-8, up to and with an Enter; other events are
// taken and dropped. Keys after the Enter stay in the console for the next read, or for
// the shell when that line ended the program.
int read_console_keys(char* out, int size) {
  int used = 0;
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(g_in, &waiting) || waiting == 0) break;
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(g_in, &record, 1, &got) || got == 0) break;
    if (record.EventType != KEY_EVENT) continue;
    wchar_t c = typed_char(record.Event.KeyEvent);
    if (c == 0) continue;
    if (c >= 0xD800 && c <= 0xDBFF) {
      g_high_surrogate = c;
      continue;
    }
    wchar_t text[3] = {c, 0, 0};
    if (c >= 0xDC00 && c <= 0xDFFF) {
      if (g_high_surrogate == 0) continue;  // half a letter: nothing to type
      text[0] = g_high_surrogate;
      text[1] = c;
    }
    g_high_surrogate = 0;
    std::string bytes = utf16_to_utf8(text);
    for (WORD r = 0; r < record.Event.KeyEvent.wRepeatCount; ++r) {
      if (used + static_cast<int>(bytes.size()) > size) return used;
      bytes.copy(out + used, bytes.size());
      used += static_cast<int>(bytes.size());
    }
    if (used >= size || c == L'\r' || c == L'\n') break;
  }
  return used;
}

// A pipe or file is read by a thread of its own: a blocking ReadFile there never holds the
// frame, and it works for every kind of handle (PeekNamedPipe does not, under Wine for one).
struct StreamReader {
  std::mutex lock;
  std::string waiting;
  bool ended = false;
  bool started = false;
};
StreamReader g_reader;

void read_stream_forever(HANDLE in) {
  char buf[4096];
  for (;;) {
    DWORD got = 0;
    bool ok = ReadFile(in, buf, sizeof buf, &got, nullptr) && got > 0;
    {
      std::lock_guard<std::mutex> hold(g_reader.lock);
      if (ok) {
        g_reader.waiting.append(buf, got);
      } else {
        g_reader.ended = true;
      }
    }
    wake_event_set();  // the window may be waiting for news
    if (!ok) return;
  }
}

int read_stream(char* out, int size) {
  if (!g_reader.started) {
    g_reader.started = true;
    // Detached: it may sit in ReadFile until the process ends.
    std::thread(read_stream_forever, g_in).detach();
  }
  std::lock_guard<std::mutex> hold(g_reader.lock);
  if (g_reader.waiting.empty()) {
    if (g_reader.ended) g_ended_input = true;
    return g_reader.ended ? -1 : 0;
  }
  int n = static_cast<int>(g_reader.waiting.size()) < size ? static_cast<int>(g_reader.waiting.size()) : size;
  g_reader.waiting.copy(out, static_cast<size_t>(n));
  g_reader.waiting.erase(0, static_cast<size_t>(n));
  return n;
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
  if (SetConsoleMode(g_in, mode)) {
    g_console = true;
    wake_event_watch_console(g_in);
  }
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
  wake_event_watch_console(nullptr);
  SetConsoleMode(g_in, g_saved_mode);
  g_console = false;
}
