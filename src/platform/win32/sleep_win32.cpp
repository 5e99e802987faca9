#include <winsock2.h>
#include <windows.h>

#include "platform/sleep.h"
#include "platform/win32/wake_event_win32.h"

namespace {
double elapsed_ms(const LARGE_INTEGER& since) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - since.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}
}  // namespace

void platform_sleep_ms(uint32_t ms) {
  Sleep(ms);
  wake_event_news();  // nothing watched the sockets meanwhile
}

void platform_wait_for_news(uint32_t min_ms, uint32_t max_ms) {
  HANDLE handles[2] = {wake_event(), wake_event_console()};
  if (max_ms <= min_ms || !handles[0]) {
    platform_sleep_ms(min_ms);
    return;
  }
  DWORD count = handles[1] ? 2 : 1;
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  // Under Wine every look at the window, a socket or the console is a round trip to its
  // server, and an idle frame made several: one wait on them all replaces the frames in
  // between. MWMO_INPUTAVAILABLE: messages SDL has seen but not yet taken count too.
  DWORD woke = MsgWaitForMultipleObjectsEx(count, handles, max_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (woke == WAIT_OBJECT_0) ResetEvent(handles[0]);
  // The window's own messages are no news for the sockets.
  wake_event_wait_ended(woke != WAIT_TIMEOUT && woke != WAIT_OBJECT_0 + count);
  if (woke == WAIT_TIMEOUT) return;
  // News ends the wait, but frames keep their pace: a socket or a console that stays busy
  // must not turn the loop into a spin.
  double spent = elapsed_ms(start);
  if (spent < min_ms) Sleep(static_cast<DWORD>(min_ms - spent));
}
