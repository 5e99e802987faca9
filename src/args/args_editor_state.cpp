// The arguments editor's state; the editor itself is drawn by the lobby screen.
#include "args/args_state.h"

char personal_args[8192];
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
