/*
 * Drives a SendQueue through a small socket pair under a fake clock. Lines are queued first,
 * flushed into fds[0] as far as the socket takes them, and read from fds[1] to make room for the
 * next flush.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "net/send_queue.h"
#include "platform/clock.h"

namespace {
// MSG_DONTWAIT is needed because fds[1] is a blocking socket; the loop ends once it is drained.
std::string read_all(int fd) {
  std::string got;
  char buf[65536];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, static_cast<size_t>(n));
  return got;
}

void queue_line(SendQueue* q, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void queue_line(SendQueue* q, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  send_queue_vline(q, fmt, ap);
  va_end(ap);
}
}  // namespace

// Lines leave in order as the peer reads; a full socket only leaves them waiting; the
// stall limit counts from the last byte taken (settable clock); the size limit at once.
TEST(SendQueue, OrderAndBothLimits) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // One thread both writes and reads here, so a blocking write to a full socket would never
  // return.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  int small = 4096;
  setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  clock_set_fake(5000);
  SendQueue q;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    queue_line(&q, "LINE %d\r%s", i, "x");
    expected += "LINE " + std::to_string(i) + " x\n";
  }
  EXPECT_EQ(send_queue_flush(fds[0], &q), 0);
  EXPECT_GT(send_queue_pending(&q), 0u) << "the socket took only part";
  // All 2000 lines come to 22890 bytes, far below 1 << 20, so only the time limit can trip here.
  EXPECT_FALSE(send_queue_overdue(&q, 1 << 20, 30000));
  clock_advance_fake(29999);
  EXPECT_FALSE(send_queue_overdue(&q, 1 << 20, 30000));
  EXPECT_TRUE(send_queue_overdue(&q, 1000, 30000)) << "over the size limit";
  std::string got = read_all(fds[1]);
  EXPECT_EQ(send_queue_flush(fds[0], &q), 0);  // progress restarts the stall time
  clock_advance_fake(29999);
  EXPECT_FALSE(send_queue_overdue(&q, 1 << 20, 30000));
  clock_advance_fake(1);
  // Exactly 30000 ms after the last progress the queue is overdue if bytes still wait, and not if
  // the flush emptied it. The comparison covers both outcomes.
  EXPECT_EQ(send_queue_pending(&q) > 0, send_queue_overdue(&q, 1 << 20, 30000));
  for (int i = 0; i < 1000 && send_queue_pending(&q) > 0; ++i) {
    got += read_all(fds[1]);
    EXPECT_EQ(send_queue_flush(fds[0], &q), 0);
  }
  got += read_all(fds[1]);
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(send_queue_overdue(&q, 0, 0)) << "an empty queue is never overdue";
  close(fds[1]);
  queue_line(&q, "after close");
  // With the peer gone the flush reports -1, unlike a full socket, which gives 0.
  EXPECT_EQ(send_queue_flush(fds[0], &q), -1);
  close(fds[0]);
  // The fake clock is global, so later tests need the real one back.
  clock_use_real();
}
