/*
 * Alternates a read, which passes lines to the handler, with a readability check, until nothing
 * waits or the frame's share is used up.
 */
#include "lobby/lobby_read.h"

#include "net/socket_ops.h"

int lobby_read_link(net_socket sock, LineReader* reader, LineHandler handler, int32_t context,
                    bool (*link_gone)(int32_t context, net_socket sock)) {
  for (int i = 0; i < LOBBY_READS_PER_FRAME; ++i) {
    int r = line_reader_poll(sock, reader->buffer, &reader->count, handler, context);
    // Asked before r is looked at: a link closed by its handler is not reported as lost, and its
    // socket must not be polled again.
    if (link_gone(context, sock)) return 0;
    if (r < 0) return -1;
    int ready = 0;
    if (net_poll_readable(&sock, 1, &ready) <= 0 || !ready) return 0;
  }
  return 0;
}
