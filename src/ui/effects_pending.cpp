// The credits overlay and the matrix effect draw nothing until they are built.
#include "ui/effects.h"

void credits_draw() {}
void matrix_draw() {}
void matrix_release() {}
