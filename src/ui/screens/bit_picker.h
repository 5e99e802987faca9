#pragma once
// The bit picker over the arguments editor: one checkbox per option of a bit-field entry
// (bits_entry), the value computed from the ticks.
void draw_bit_picker();

