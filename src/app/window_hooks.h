#pragma once

// The core blocks in a few bounded places (name resolution, connect waits). While it
// waits it keeps the window alive through these hooks, which the window layer installs;
// without a window (tests, a core linked alone) they do nothing.
struct WindowHooks {
  void (*pump_events)();         // let the window system deliver its events
  void (*present_busy_frame)();  // draw and present one frame before a blocking call
};

void window_hooks_install(const WindowHooks& hooks);
void window_pump_events();
void window_present_busy_frame();
