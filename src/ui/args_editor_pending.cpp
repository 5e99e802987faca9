// The arguments editor stays closed until it is built.
#include "ui/args_editor.h"

int editor_open = 0;
int editor_scroll = 0;
int bits_open = 0;

void draw_args_editor() {}
