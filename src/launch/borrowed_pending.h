#pragma once

// Stand-ins for lobby helpers until hosting and map transfer are merged.
void map_target_path(const char* name, char* out260);
void broadcast_table();
