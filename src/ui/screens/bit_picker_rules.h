#pragma once
// The bit picker's rules without drawing: how its columns are laid out and what a tick
// does to the entry's value. Kept apart from the drawing so they are tested in-process.
#include <cstdint>

struct ArgEntry;

// A bit-field value or an option's bit value: the leading decimal digits of the text
// (none gives 0); a longer number wraps as a 32-bit unsigned one.
uint32_t bits_read(const char* text);

// An option counts as ticked only when its bit value is not 0 and every one of its bits
// is set in the current value.
bool bits_option_ticked(uint32_t current, uint32_t option_bits);

// A click on option i: its bits go off when it is ticked, on otherwise, and the entry's
// value is rewritten in plain decimal form.
void bits_click_option(ArgEntry* entry, int option);

// The picker's CLEAR: value "0".
void bits_clear(ArgEntry* entry);

struct BitPickerLayout {
  int column_width;
  int columns;
  int rows;
  int box_w;
  int box_h;
};

// widest_label_w: the widest option label in the picker's font (ignored without
// options); title_w and hint_w: the widths of the entry's label and of the hint line.
BitPickerLayout bit_picker_layout(int option_count, int widest_label_w, int title_w, int hint_w);

// Option i's column and row in that layout.
inline int bit_picker_column(const BitPickerLayout& layout, int i) { return i / layout.rows; }
inline int bit_picker_row(const BitPickerLayout& layout, int i) { return i % layout.rows; }
