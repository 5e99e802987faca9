#pragma once

// The few places where the core must reach the window: it keeps the window alive while
// it waits in a bounded call, and it plays the sound cues. The window layer installs the
// record at start-up; without a window (tests, a core linked alone) every call does
// nothing.
struct WindowHooks {
  void (*pump_events)();         // let the window system deliver its events
  void (*chat_cue)();            // a chat line arrived
  void (*alert_cue)();           // an alert arrived or was raised here
};

void window_hooks_install(const WindowHooks& hooks);
void window_pump_events();
void sound_chat_cue();
void sound_alert();
