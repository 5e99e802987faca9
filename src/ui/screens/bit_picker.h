#pragma once
// The bit picker over the arguments editor: one checkbox per option of a bit-field entry
// (bits_entry), the value computed from the ticks.
void draw_bit_picker();

// Darkens the whole window under the editor or the picker (black at the given alpha).
void args_overlay_darken(int alpha);
