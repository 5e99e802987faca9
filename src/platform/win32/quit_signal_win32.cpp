#include <windows.h>

#include "platform/quit_signal.h"

namespace {
volatile LONG g_quit_requested = 0;

// Ctrl+C, Ctrl+Break and closing the console window become a quit request the frame loop
// picks up, so the launcher leaves the lobby and saves launcher.cfg. Windows ends the
// process a few seconds after a close event; the handler holds on meanwhile so the frame
// loop has that time to finish.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      InterlockedExchange(&g_quit_requested, 1);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      InterlockedExchange(&g_quit_requested, 1);
      Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}
}  // namespace

void quit_signal_install() { SetConsoleCtrlHandler(on_console_event, TRUE); }

int quit_signal_pending() { return InterlockedCompareExchange(&g_quit_requested, 0, 0) ? 1 : 0; }
