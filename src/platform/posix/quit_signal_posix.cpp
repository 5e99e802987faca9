/*
 * Turns SIGINT and SIGTERM into a flag that the program polls; once set, it stays set.
 */
#include "platform/quit_signal.h"

#include <signal.h>

namespace {
// This type can be written whole from within a signal handler.
volatile sig_atomic_t g_quit_requested = 0;

void on_quit_signal(int) { g_quit_requested = 1; }
}  // namespace

void quit_signal_install() {
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  // Lets interrupted calls such as read resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int quit_signal_pending() { return g_quit_requested ? 1 : 0; }
