/*
 * Draws the picker as a centred box and writes clicks straight into the entry's value text. That
 * text is the sole store: every frame reads the number from it again, and the ticks and the result
 * line follow from it. Label widths are measured here and passed to bit_picker_layout, which
 * returns the grid and box size, while the bits_ functions do the arithmetic.
 */
#include "ui/screens/bit_picker.h"

#include <SDL.h>

#include <cstdio>

#include "args/args_schema.h"
#include "ui/kit.h"
#include "ui/screens/args_editor.h"
#include "ui/screens/bit_picker_rules.h"

namespace {
// Layout, relative to the centred box.
const int kWindowW = 900, kWindowH = 620;
// The usable width in the layout rules, 852, is kWindowW less this margin on both sides, so the
// two must change together.
const int kMarginX = 24;
// kRowH must equal the row height the layout rules use for the box, or the grid would drift into
// the result line.
const int kTitleDy = 14, kHintDy = 40, kCellsDy = 64, kRowH = 26;
const int kCheckSize = 16, kTickInset = 4, kTickSize = 8;
const int kLabelDx = 24, kLabelDy = 1, kLabelSlack = 28;
const int kHoverSlack = 8, kHoverH = 18;
const int kResultDy = 60;  // from the box's bottom edge
const int kButtonDy = 40, kButtonW = 120, kButtonH = 28;
// The button's width of 120 plus the margin of 24.
const int kDoneRightDx = 144;
const Rgb kBoxFill = {6, 10, 6};
const int kDarkenAlpha = 200;
const char kHint[] = "// tick the rules you want - the number is computed for you";

int widest_option_label(const ArgEntry& entry) {
  int widest = 0;
  for (int i = 0; i < entry.option_count; ++i) {
    int w = ui_text_width(g_app.font_ui, entry.options[i].label);
    if (w > widest) widest = w;
  }
  return widest;
}

// One option's checkbox and label; a click in its row toggles its bits in the value.
void draw_option(ArgEntry& entry, int i, uint32_t current, const BitPickerLayout& layout,
                 int box_x, int box_y) {
  const Theme& t = theme_current();
  int cx = box_x + kMarginX + bit_picker_column(layout, i) * layout.column_width;
  int cy = box_y + kCellsDy + bit_picker_row(layout, i) * kRowH;
  bool ticked = bits_option_ticked(current, bits_read(entry.options[i].value));
  // Eight pixels short of the column, so the hover areas of neighbouring columns do not touch.
  bool hovered = ui_hovered(cx, cy, layout.column_width - kHoverSlack, kHoverH);
  ui_draw_rect(cx, cy, kCheckSize, kCheckSize, hovered ? t.accent : colour_field_label());
  if (ticked) ui_fill_rect(cx + kTickInset, cy + kTickInset, kTickSize, kTickSize, t.ok);
  // The label starts 24 pixels in and is cut 4 before the next column, which matters when columns
  // have been squeezed below the label's width.
  ui_clip_push(Box{cx + kLabelDx, cy, layout.column_width - kLabelSlack, kRowH});
  ui_text(g_app.font_ui, cx + kLabelDx, cy + kLabelDy, ticked ? t.ok : colour_field_label(),
          entry.options[i].label);
  ui_clip_pop();
  if (hovered && g_app.clicked) bits_click_option(&entry, i);
}
}  // namespace

void draw_bit_picker() {
  int index = bit_picker_entry();
  // Checked on each draw because the entry is held by index, and an index from before a schema
  // change may no longer exist.
  if (index < 0 || index >= g_args_schema.count) {
    bit_picker_close();
    return;
  }
  ArgEntry& entry = g_args_schema.entries[index];
  const Theme& t = theme_current();
  uint32_t current = bits_read(entry.value);
  BitPickerLayout layout = bit_picker_layout(entry.option_count, widest_option_label(entry),
                                             ui_text_width(g_app.font_small, entry.label),
                                             ui_text_width(g_app.font_ui, kHint));
  int box_x = (kWindowW - layout.box_w) / 2;
  int box_y = (kWindowH - layout.box_h) / 2;
  ui_darken(kDarkenAlpha);
  ui_cover(box_x, box_y, layout.box_w, layout.box_h, kBoxFill);
  ui_draw_rect(box_x, box_y, layout.box_w, layout.box_h, t.accent);
  ui_text(g_app.font_small, box_x + kMarginX, box_y + kTitleDy, t.accent, entry.label);
  ui_text(g_app.font_ui, box_x + kMarginX, box_y + kHintDy, colour_hint(), kHint);
  // Every option reads the value as it was when the frame began, so one click ticks one.
  for (int i = 0; i < entry.option_count; ++i) {
    draw_option(entry, i, current, layout, box_x, box_y);
  }

  char result[200];
  // Reads the value again instead of using current, so a click made above shows in the number at
  // once, one frame before its tick.
  std::snprintf(result, sizeof result, "result:  %s%u", entry.prefix,
                static_cast<unsigned>(bits_read(entry.value)));
  ui_text(g_app.font_ui, box_x + kMarginX, box_y + layout.box_h - kResultDy, t.text, result);
  int button_y = box_y + layout.box_h - kButtonDy;
  if (ui_button(box_x + kMarginX, button_y, kButtonW, kButtonH, "[ CLEAR ]", 1)) bits_clear(&entry);
  // DONE has nothing to store, since each click has already written the value.
  if (ui_button(box_x + layout.box_w - kDoneRightDx, button_y, kButtonW, kButtonH, "[ DONE ]", 1)) {
    bit_picker_close();
  }
}
