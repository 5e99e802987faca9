/*
 * Does the arithmetic behind the bit picker: an entry's value is unsigned decimal text, which a
 * click reads, changes and writes back. The layout takes as few columns as 17 rows each allow,
 * then narrows them if they are too wide for the window.
 */
#include "ui/screens/bit_picker_rules.h"

#include <cstdio>

#include "args/args_schema.h"

namespace {
const int kMaxOptionsPerColumn = 17;
const int kUsableWidth = 852;  // the window less the picker's margins
const int kMinColumnWidth = 150;
const int kMinSqueezedColumnWidth = 90;
const int kLabelRoom = 52;  // checkbox, gap and slack beside the widest label
const int kRowHeight = 26;
const int kBoxMargins = 48;
const int kBoxChrome = 140;  // title, hint, result line and buttons
const int kMinBoxWidth = 360;
const int kMaxBoxWidth = 892;

int larger(int a, int b) { return a > b ? a : b; }

void write_value(ArgEntry* entry, uint32_t value) {
  std::snprintf(entry->value, sizeof entry->value, "%u", static_cast<unsigned>(value));
}
}  // namespace

uint32_t bits_read(const char* text) {
  uint32_t value = 0;
  // Stops at the first character that is not a digit, so "12x" gives 12 and empty text 0; larger
  // numbers wrap at 32 bits.
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10u + static_cast<uint32_t>(*p - '0');
  }
  return value;
}

bool bits_option_ticked(uint32_t current, uint32_t option_bits) {
  return option_bits != 0 && (current & option_bits) == option_bits;
}

void bits_click_option(ArgEntry* entry, int option) {
  if (option < 0 || option >= entry->option_count) return;
  uint32_t current = bits_read(entry->value);
  uint32_t v = bits_read(entry->options[option].value);
  // Option 6 on value 5 is not fully set, so the click gives 7; a second click clears both its
  // bits and leaves 1, not 5.
  current = bits_option_ticked(current, v) ? (current & ~v) : (current | v);
  write_value(entry, current);
}

void bits_clear(ArgEntry* entry) { write_value(entry, 0); }

BitPickerLayout bit_picker_layout(int option_count, int widest_label_w, int title_w, int hint_w) {
  BitPickerLayout layout{};
  int n = larger(option_count, 1);
  int fitting;
  if (option_count > 0) {
    layout.column_width = larger(kMinColumnWidth, widest_label_w + kLabelRoom);
    fitting = larger(kUsableWidth / layout.column_width, 1);
  } else {
    layout.column_width = kMinColumnWidth;
    fitting = 5;
  }
  // Forty options with labels 200 wide: columns of 252, three of which fit, and (40 + 16) / 17 = 3
  // are needed, giving 14 rows. Sixty options need 4, so the width drops to 852 / 4 = 213.
  layout.columns = (n + kMaxOptionsPerColumn - 1) / kMaxOptionsPerColumn;
  if (layout.columns > fitting) {
    layout.column_width = larger(kMinSqueezedColumnWidth, kUsableWidth / layout.columns);
  }
  layout.rows = (n + layout.columns - 1) / layout.columns;
  int content = larger(larger(title_w, hint_w), layout.column_width * layout.columns);
  int box_w = content + kBoxMargins;
  layout.box_w = box_w < kMinBoxWidth ? kMinBoxWidth : (box_w > kMaxBoxWidth ? kMaxBoxWidth : box_w);
  layout.box_h = layout.rows * kRowHeight + kBoxChrome;
  return layout;
}
