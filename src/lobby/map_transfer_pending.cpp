// TEMPORARY no-op map transfer until the map transfer code is merged; removed then.
#include "lobby/proto_stand_in.h"

bool is_safe_map_name(const char*) { return true; }
void map_target_path(const char* name, char* out260) { out260[0] = name[0] ? '\0' : '\0'; }
bool map_send_file(int, const char*) { return false; }
void map_rx_start(const char*) {}
void map_rx_chunk(const char*) {}
int map_rx_end() { return 0; }
void map_rx_abort(const char*) {}
void map_rx_reset() {}
bool map_rx_active() { return false; }
const char* map_rx_name() { return ""; }
void map_send_to_all(const char*) {}
