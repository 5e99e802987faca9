#pragma once
#include <cstdint>

// The two decorative drawings: the credits overlay over the menu and the matrix rain
// over any screen (Control+M).
void credits_draw();
// The spiral alone, as it stands at the given SDL tick count.
void credits_spiral_draw(uint32_t ticks);
void matrix_draw();  // draws only while AppState.matrix_fx is on
// Destroys the matrix effect's cached glyph textures (before the renderer goes).
void matrix_release();

// The rain's grid as the glyph cache fixed it (0 before the first frame).
struct MatrixGrid {
  int columns, rows, column_step, cell_w, cell_h;
};
MatrixGrid matrix_grid();
