#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/socket_io.h"

// One connection's output: sending appends here and returns at once; the frame loop hands
// the socket what it takes. Bytes leave in the order they were appended.
struct SendQueue {
  std::vector<char> bytes;
  size_t head = 0;          // first byte not yet taken by the socket
  uint64_t taken = 0;       // every byte the socket ever took from this queue
  uint64_t appended = 0;    // every byte ever appended
  uint32_t waiting_since = 0;  // clock of the last progress while bytes wait; 0 when empty
};

void send_queue_append(SendQueue* q, const char* bytes, size_t n);
// Formats one lobby line (LF, same bound and CR/LF handling as net_sendf) onto the queue.
void send_queue_vline(SendQueue* q, const char* fmt, va_list ap) __attribute__((format(printf, 2, 0)));
size_t send_queue_pending(const SendQueue* q);
// Writes what the socket takes now, without waiting. -1 on a hard socket error.
int send_queue_flush(net_socket sock, SendQueue* q);
void send_queue_clear(SendQueue* q);

// The two limits of a connection that stopped taking its bytes: more than hard_limit bytes
// waiting, or bytes waiting with no progress for stall_ms.
bool send_queue_overdue(const SendQueue* q, size_t hard_limit, uint32_t stall_ms);

// The limits in force: 1 MiB and 30 s, or TALVEX_SEND_QUEUE_LIMIT (bytes) and
// TALVEX_SEND_STALL_MS when set to a positive number (tests use small ones).
size_t send_queue_hard_limit();
uint32_t send_queue_stall_ms();
