#include "platform/startup.h"

#include <signal.h>

void platform_startup(int*, char***) {
  // A write to a socket or pipe whose reader has gone must fail with an error rather than
  // end the process: the router library's worker thread writes without MSG_NOSIGNAL.
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}
