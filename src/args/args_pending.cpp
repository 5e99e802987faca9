// Argument composition state that stays empty until the editor is built.
#include "args/args_state.h"

char personal_args[8192];
