#include "app/window_hooks.h"

namespace {
WindowHooks g_hooks = {nullptr, nullptr};
}

void window_hooks_install(const WindowHooks& hooks) { g_hooks = hooks; }

void window_pump_events() {
  if (g_hooks.pump_events) g_hooks.pump_events();
}

void window_present_busy_frame() {
  if (g_hooks.present_busy_frame) g_hooks.present_busy_frame();
}
