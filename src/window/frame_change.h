#pragma once
// Whether this frame must be drawn and presented. The loop keeps its pace for input,
// network and timers, but a frame costs CPU only when something visible changed.
#include <cstdint>

struct FrameChangeInputs {
  int had_events;       // the window delivered events this frame
  int animating;        // the credits overlay or the matrix rain is running
  int caret_shown;      // a text field has the focus, so its caret blinks
  uint32_t now_ms;      // clock_ms()
  int64_t wall_second;  // the status bar clock's second
  uint64_t visible;     // frame_visible_fingerprint()
};

// Decides for this frame and remembers what it saw; always consumes redraw_take().
bool frame_change_due(const FrameChangeInputs& in);
// Tests and screenshots may draw every frame regardless.
void frame_change_force_always(bool always);
// Forgets the last drawn frame, so that the next one is drawn.
void frame_change_reset();

// A cheap hash of what the screens show from the core records (players, room, IRC
// session, focus, screen, theme): a change there needs a frame even when its writer
// asked for none.
uint64_t frame_visible_fingerprint();
