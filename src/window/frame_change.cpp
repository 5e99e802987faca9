/*
 * Compares each turn's inputs with those of the turn before to decide whether to draw, then works
 * out how long the loop may wait. frame_change_due must run first, since the wait reads the settle
 * flag it stores.
 */
#include "window/frame_change.h"

#include "app/redraw.h"

namespace {
struct Seen {
  bool valid = false;
  bool settle = false;  // what a click changes while drawing shows in the next frame
  uint32_t caret_phase = 0;
  int64_t wall_second = 0;
  uint64_t visible = 0;
};
Seen g_seen;
bool g_always = false;
const uint32_t kCaretHalfPeriodMs = 500;  // the field's blink
}  // namespace

void frame_change_force_always(bool always) { g_always = always; }
void frame_change_reset() { g_seen = Seen(); }

bool frame_change_due(const FrameChangeInputs& in) {
  // Taken before the || chain, which could stop early and leave the request pending.
  bool requested = redraw_take() != 0;
  // The + 1 keeps 0 for "no caret": 1200 ms gives 1200 / 500 + 1 = 3.
  uint32_t phase = in.caret_shown ? in.now_ms / kCaretHalfPeriodMs + 1 : 0;
  bool due = g_always || !g_seen.valid || requested || in.had_events || in.animating ||
             g_seen.settle || phase != g_seen.caret_phase ||
             in.wall_second != g_seen.wall_second || in.visible != g_seen.visible;
  g_seen.valid = true;
  g_seen.settle = in.had_events != 0;
  g_seen.caret_phase = phase;
  g_seen.wall_second = in.wall_second;
  g_seen.visible = in.visible;
  return due;
}

uint32_t frame_change_quiet_ms(const FrameChangeInputs& in, uint32_t cap) {
  if (g_always || in.animating || g_seen.settle || redraw_pending()) return 0;
  uint32_t quiet = cap;
  uint32_t to_second = in.wall_millis >= 0 && in.wall_millis < 1000 ? 1000u - static_cast<uint32_t>(in.wall_millis) : 0;
  if (to_second < quiet) quiet = to_second;
  if (in.caret_shown) {
    // At 1200 ms, 500 - 200 leaves 300 ms to the next blink.
    uint32_t to_blink = kCaretHalfPeriodMs - in.now_ms % kCaretHalfPeriodMs;
    if (to_blink < quiet) quiet = to_blink;
  }
  return quiet;
}
