#pragma once
// A record of what the drawing kit put on the picture during one frame, for layout
// checks: where every text's ink lies and under which clip, every border (outline edge
// or line), every plain fill and every cover (a fill that hides what was drawn before it: an overlay, a
// pop-up). Off by default; while off each kit call pays one test of a flag.
#include <string>
#include <vector>

#include "ui/kit.h"

enum LayoutKind { LAYOUT_TEXT, LAYOUT_BORDER, LAYOUT_FILL, LAYOUT_COVER };

struct LayoutItem {
  LayoutKind kind;
  Box rect;      // text: its ink; border: one pixel wide or high; fill, cover: the area
  Box clip;      // the clip in force, or the whole picture
  std::string text;  // the text drawn, for messages
};

// Starts an empty record (on) or stops recording and forgets it (off).
void layout_record_enable(bool on);
bool layout_recording();
// Everything drawn since recording started, in drawing order.
const std::vector<LayoutItem>& layout_record_items();
void layout_record_clear();

// Called by the kit.
void layout_record_add(LayoutKind kind, const Box& rect, const char* text = nullptr);
