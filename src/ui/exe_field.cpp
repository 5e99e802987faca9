// Draws nothing and opens no dialog until executable selection is built.
#include "ui/exe_field.h"

void draw_exe_field(int, int, int, int) {}
void browse_executable() {}
void browse_schema() {}
