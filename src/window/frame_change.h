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
  int wall_millis;      // and how far into it
  uint64_t visible;     // frame_visible_fingerprint()
};

// Decides for this frame and remembers what it saw; always consumes redraw_take().
bool frame_change_due(const FrameChangeInputs& in);
// How long the window may wait for news after this frame before a frame is due anyway,
// at most cap: 0 while something moves or a redraw is asked for, else the time to the
// clock's next second or the caret's next blink. The subsystems' timers may fire up to cap
// late, so cap stays a fraction of a second.
uint32_t frame_change_quiet_ms(const FrameChangeInputs& in, uint32_t cap);
// Tests and screenshots may draw every frame regardless.
void frame_change_force_always(bool always);
// Forgets the last drawn frame, so that the next one is drawn.
void frame_change_reset();

// A cheap hash of what the screens show from the core records (players, room, IRC
// session, focus, screen, theme): a change there needs a frame even when its writer
// asked for none.
uint64_t frame_visible_fingerprint();
