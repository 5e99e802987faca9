#pragma once
#include <cstddef>

// Stand-ins for helpers of the protocol and map-transfer code until those are merged.
void exe_file_name(const char* path, char* out, size_t size);
void map_target_path(const char* name, char* out260);
void broadcast_table();
