#include "platform/win32/wake_event_win32.h"

#include <atomic>

namespace {
std::atomic<HANDLE> g_console{nullptr};
}

HANDLE wake_event() {
  // Manual reset: the waiter clears it before the frame reads its sockets, so news that
  // comes while they are read sets it again for the next wait.
  static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void wake_event_set() {
  HANDLE event = wake_event();
  if (event) SetEvent(event);
}

bool wake_event_watch_socket(SOCKET s) {
  HANDLE event = wake_event();
  // FD_WRITE comes only after a send found the socket full, so a queue waiting for room
  // wakes the window as soon as it can go on.
  if (event && WSAEventSelect(s, event, FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE) == 0) {
    return true;
  }
  u_long nonblocking = 1;
  return ioctlsocket(s, FIONBIO, &nonblocking) == 0;
}

void wake_event_unwatch_socket(SOCKET s) { WSAEventSelect(s, nullptr, 0); }

void wake_event_watch_console(HANDLE console_input) { g_console = console_input; }

HANDLE wake_event_console() { return g_console; }
