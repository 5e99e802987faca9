/*
 * Keeps drawn items in one list behind an on/off flag, each stored with the clip in force when it
 * was added.
 */
#include "ui/layout_record.h"

namespace {
bool g_on = false;
std::vector<LayoutItem> g_items;
}  // namespace

void layout_record_enable(bool on) {
  g_on = on;
  g_items.clear();
  // clear() alone keeps the memory reserved.
  if (!on) g_items.shrink_to_fit();
}

bool layout_recording() { return g_on; }

const std::vector<LayoutItem>& layout_record_items() { return g_items; }

void layout_record_clear() { g_items.clear(); }

void layout_record_add(LayoutKind kind, const Box& rect, const char* text) {
  if (!g_on) return;
  g_items.push_back(LayoutItem{kind, rect, ui_clip_current(), text ? text : ""});
}
