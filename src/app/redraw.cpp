#include "app/redraw.h"

namespace {
int g_requested = 1;  // the first frame is always drawn
}

void redraw_request() { g_requested = 1; }

int redraw_take() {
  int requested = g_requested;
  g_requested = 0;
  return requested;
}

int redraw_pending() { return g_requested; }
