// Personal arguments composed from the schema's personal entries; the launch reads them.
#include "args/args_state.h"

char personal_args[8192];
