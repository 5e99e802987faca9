#pragma once

void credits_draw();
void matrix_draw();  // draws only while AppState.matrix_fx is on
// Destroys the matrix effect's cached glyph textures (before the renderer goes).
void matrix_release();
