#pragma once
#include <cstddef>

// Port mappings on the home router (UPnP-IGD through libminiupnpc), asked for and removed
// on a worker thread so that no frame ever waits on the router. Discovery gives up within
// 2 s when nothing answers. The outcome comes back as log lines and, when the router
// told it, its external address; the main thread takes both with the calls below.

// TALVEX_UPNP=0 turns port mapping off; any other value, or none, leaves it on.
bool port_mapping_enabled();

// Asks for UDP udp_port and, when tcp_port is not 0, TCP tcp_port, both mapped to the
// same external port on this machine. Replaces the mappings of an earlier start.
void port_mapping_start(int udp_port, int tcp_port);

// Removes the mappings made since the last start (on the worker thread).
void port_mapping_stop();

// At exit: waits (at most timeout_ms) until the removals asked for are done, then ends
// the worker. Registered with atexit on the first start.
void port_mapping_finish(int timeout_ms);

// The next log line of the worker into out; false when none waits.
bool port_mapping_take_line(char* out, size_t size);

// The router's external IPv4 address, once, after it became known; false otherwise.
bool port_mapping_take_external(char* out, size_t size);

// How many mappings are held now (0 after a removal completed); for tests and the log.
int port_mapping_held();
