#include "ui/screens/args_editor.h"

int editor_open = 0;
int editor_personal = 0;
int editor_scroll = 0;
int bits_open = 0;
int bits_entry = -1;

void open_args_editor(int personal) {
  editor_open = 1;
  editor_personal = personal;
  editor_scroll = 0;
}

// Draws nothing until the editor is built.
void draw_args_editor() {}
