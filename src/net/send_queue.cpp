/*
 * Buffers one connection's outgoing bytes so that senders need not wait for the socket. Appends go
 * to the end of the vector, while flushing advances head over what the socket took and trims the
 * front later. The waiting_since clock, set by append and flush, is what the overdue test measures
 * a stall against.
 */
#include "net/send_queue.h"

#include <climits>
#include <cstdlib>

#include "platform/clock.h"

namespace {
constexpr size_t DEFAULT_HARD_LIMIT = 1048576;
constexpr uint32_t DEFAULT_STALL_MS = 30000;
// Taken bytes are cut off the front only now and then, so a steady trickle costs no
// memmove per send.
constexpr size_t COMPACT_AT = 65536;

// The whole text must be a positive number: "500" gives 500, while "30s", "-5" or an unset
// variable gives 0, which makes the callers use their defaults.
long positive_env(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  return (end && *end == '\0' && v > 0) ? v : 0;
}
}  // namespace

void send_queue_append(SendQueue* q, const char* bytes, size_t n) {
  if (n == 0) return;
  // Only the first bytes into an empty queue start the clock; restarting it on each append would
  // hide a stalled peer.
  if (send_queue_pending(q) == 0) q->waiting_since = clock_ms();
  q->bytes.insert(q->bytes.end(), bytes, bytes + n);
  q->appended += n;
}

void send_queue_vline(SendQueue* q, const char* fmt, va_list ap) {
  char line[24576];
  int n = net_format_line(line, 0, fmt, ap);
  if (n > 0) send_queue_append(q, line, static_cast<size_t>(n));
}

size_t send_queue_pending(const SendQueue* q) { return q->bytes.size() - q->head; }

int send_queue_flush(net_socket sock, SendQueue* q) {
  if (sock == NET_NO_SOCKET) return -1;
  bool moved = false;
  while (send_queue_pending(q) > 0) {
    size_t pending = send_queue_pending(q);
    int chunk = pending > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(pending);
    int blocked = 0;
    int r = net_send(sock, q->bytes.data() + q->head, chunk, &blocked);
    if (r > 0) {
      q->head += static_cast<size_t>(r);
      q->taken += static_cast<uint64_t>(r);
      moved = true;
      continue;
    }
    // A full socket ends the loop normally. Any other failure returns -1, with head and taken
    // already covering what went out before it.
    if (r < 0 && blocked) break;
    return -1;
  }
  if (send_queue_pending(q) == 0) {
    q->bytes.clear();
    q->head = 0;
    q->waiting_since = 0;
  } else {
    if (moved) q->waiting_since = clock_ms();
    // With 100000 bytes held and 70000 taken, the erase leaves 30000 and head 0; with 5000 taken,
    // head just stays at 5000.
    if (q->head >= COMPACT_AT) {
      q->bytes.erase(q->bytes.begin(), q->bytes.begin() + static_cast<long>(q->head));
      q->head = 0;
    }
  }
  return 0;
}

void send_queue_clear(SendQueue* q) {
  q->bytes.clear();
  q->bytes.shrink_to_fit();
  q->head = 0;
  q->waiting_since = 0;
  // Dropped bytes will never be taken: the counters start again together.
  q->taken = 0;
  q->appended = 0;
}

bool send_queue_overdue(const SendQueue* q, size_t hard_limit, uint32_t stall_ms) {
  size_t pending = send_queue_pending(q);
  // Exactly hard_limit bytes still pass; one more is overdue at once, whatever the clock says.
  if (pending > hard_limit) return true;
  return pending > 0 && q->waiting_since != 0 && clock_ms() - q->waiting_since >= stall_ms;
}

size_t send_queue_hard_limit() {
  long v = positive_env("TALVEX_SEND_QUEUE_LIMIT");
  return v > 0 ? static_cast<size_t>(v) : DEFAULT_HARD_LIMIT;
}

uint32_t send_queue_stall_ms() {
  long v = positive_env("TALVEX_SEND_STALL_MS");
  return v > 0 ? static_cast<uint32_t>(v) : DEFAULT_STALL_MS;
}
