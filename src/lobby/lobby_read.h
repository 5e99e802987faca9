#pragma once
#include <cstdint>

#include "net/socket_io.h"

// Reads what a lobby link has waiting: line_reader_poll again while the socket stays
// readable, at most this many times (32 x 32 KB = 1 MiB) per frame, so a map transfer is
// paced by the network rather than by the frame rate. stop() is asked after every read
// whether a handler closed the link. Returns -1 when the link was lost, else 0.
constexpr int LOBBY_READS_PER_FRAME = 32;

int lobby_read_link(net_socket sock, LineReader* reader, LineHandler handler, int32_t context,
                    bool (*link_gone)(int32_t context, net_socket sock));
