// Stand-in until hosting is merged.
#include "launch/borrowed_pending.h"

void broadcast_table() {}
