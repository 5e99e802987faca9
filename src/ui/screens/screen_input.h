#pragma once
// What each screen does with the keys and the mouse wheel. The window hands the events
// over; the screens keep their own state and change it here.
#include "app/app_state.h"

struct ScreenInput {
  // A key seen before the common ones (Control commands, editing, Return, Escape, Tab);
  // true when the screen used it up.
  bool (*key)(int key, bool control);
  void (*return_key)();
  void (*escape)();  // Escape with no focus and no editor open
  void (*tab)();
  void (*wheel)(int dy);  // positive: away from the player (back in a log)
};

// The handlers of a screen; any of them may be null.
const ScreenInput& screen_input(Screen screen);
