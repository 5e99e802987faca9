// Stand-ins until hosting and map transfer are merged.
#include "launch/borrowed_pending.h"

void map_target_path(const char*, char* out260) { out260[0] = '\0'; }
void broadcast_table() {}
