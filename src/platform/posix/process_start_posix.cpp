/*
 * Ignores SIGPIPE, so writing to a closed pipe or socket fails with EPIPE instead of ending the
 * process.
 */
#include "platform/process_start.h"

#include <signal.h>

void process_start_setup() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}
