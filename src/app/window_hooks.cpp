/*
 * Forwards event pumping and sound cues through one replaceable record of function pointers; a
 * null pointer makes its call do nothing.
 */
#include "app/window_hooks.h"

namespace {
WindowHooks g_hooks = {nullptr, nullptr, nullptr};

void call(void (*hook)()) {
  if (hook) hook();
}
}  // namespace

void window_hooks_install(const WindowHooks& hooks) { g_hooks = hooks; }
void window_pump_events() { call(g_hooks.pump_events); }
void sound_chat_cue() { call(g_hooks.chat_cue); }
void sound_alert() { call(g_hooks.alert_cue); }
