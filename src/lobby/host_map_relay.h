#pragma once

// The host's side of map transfer: one reception at a time, fed only by the client that
// announced it, and passed on to the other players only when it arrived complete. A
// client whose upload is not taken (refused, broken, stalled) gets MAPABORT.
void host_map_start(int k, const char* arg);
void host_map_chunk(int k, const char* arg);
void host_map_abort(int k, const char* arg);
void host_map_end(int k);
// Slot k is gone: a reception it was feeding is abandoned.
void host_map_slot_gone(int k);
// The share of the reception received when slot k is feeding it, else -1.
int host_map_rx_percent(int k);
// Once a frame, host or client: a reception that stalled is abandoned and its unfinished
// file removed, so that the one reception slot is free again.
void map_reception_tick();
