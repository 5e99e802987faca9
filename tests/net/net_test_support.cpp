/*
 * Gathers delivered lines in one process-wide list and gives tests a connected, non-blocking
 * stream pair.
 */
#include "net_test_support.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

std::vector<std::string>& LineSink::lines() {
  static std::vector<std::string> collected;
  return collected;
}

void LineSink::handler(int32_t, char* line) { lines().push_back(line); }

StreamPair::StreamPair() {
  int fds[2];
  // On failure both ends stay -1 and the destructor closes nothing.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) == 0) {
    a = fds[0];
    b = fds[1];
  }
}

StreamPair::~StreamPair() {
  if (a >= 0) close(a);
  if (b >= 0) close(b);
}

std::string StreamPair::read_all_available() {
  std::string out;
  char buf[65536];
  for (int i = 0; i < 1000; ++i) {
    ssize_t r = recv(b, buf, sizeof(buf), 0);
    // An empty socket (-1) and a closed peer (0) both end the drain.
    if (r <= 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  return out;
}
