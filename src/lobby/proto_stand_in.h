#pragma once
// TEMPORARY: declarations of the protocol and map-transfer calls this branch uses, until
// the real headers land. Delete when they do.
#include <cstddef>
#include <cstdint>

#include "net/socket_io.h"


bool is_safe_map_name(const char* name);
void map_target_path(const char* name, char* out260);
bool map_send_file(int slot, const char* path);
void map_rx_start(const char* arg);
void map_rx_chunk(const char* arg);
int map_rx_end();
void map_rx_abort(const char* arg);
void map_rx_reset();
bool map_rx_active();
const char* map_rx_name();
