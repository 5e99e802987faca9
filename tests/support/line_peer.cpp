/*
 * Exchanges lines over blocking TCP sockets with time limits. fill() is the one place that
 * receives: it appends to pending_, read_line() cuts complete lines off the front, and wait_line()
 * and wait_closed() loop over these. Each of the three fixes a deadline once and passes down what
 * is left of it. eof_ is set by the first failed receive, yet lines already in pending_ can still
 * be read. LineServer hands an accepted descriptor to a LinePeer, which then owns it.
 */
#include "support/line_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {
using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Never negative, because poll() takes a negative time as no limit at all.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Takes numeric addresses only: there is no name lookup, so "localhost" gives false. Both views
// lie over the same zeroed storage, and *len is the size for the family found.
bool fill_sockaddr(const std::string& host, int port, sockaddr_storage* ss, socklen_t* len) {
  std::memset(ss, 0, sizeof *ss);
  auto* v4 = reinterpret_cast<sockaddr_in*>(ss);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(ss);
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    *len = sizeof *v4;
    return true;
  }
  if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    *len = sizeof *v6;
    return true;
  }
  return false;
}
}  // namespace

LinePeer::~LinePeer() { close(); }

LinePeer::LinePeer(LinePeer&& other) noexcept
    : fd_(other.fd_), pending_(std::move(other.pending_)), eof_(other.eof_) {
  // The source gives up the descriptor, or its destructor would close the connection just moved.
  other.fd_ = -1;
}

LinePeer& LinePeer::operator=(LinePeer&& other) noexcept {
  // Without this test, moving an object onto itself would close its own connection.
  if (this != &other) {
    close();
    fd_ = other.fd_;
    pending_ = std::move(other.pending_);
    eof_ = other.eof_;
    other.fd_ = -1;
  }
  return *this;
}

void LinePeer::close() {
  // The :: picks the system call; a plain close would name this method.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LinePeer::connect(const std::string& host, int port, int timeout_ms) {
  close();
  sockaddr_storage ss;
  socklen_t len = 0;
  if (!fill_sockaddr(host, port, &ss, &len)) return false;
  int fd = socket(ss.ss_family, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // Non-blocking for the connect alone, so that poll() can limit the time; it is undone below
  // because the other calls expect a blocking socket.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  int r = ::connect(fd, reinterpret_cast<sockaddr*>(&ss), len);
  if (r != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t el = sizeof err;
    // A socket also becomes writable when the connect failed, for example when it was refused;
    // SO_ERROR tells the two apart.
    if (poll(&p, 1, timeout_ms) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) == 0 &&
        err == 0)
      r = 0;
  }
  if (r != 0) {
    ::close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fd_ = fd;
  // Bytes and the end mark of an earlier connection must not carry over into this one.
  pending_.clear();
  eof_ = false;
  return true;
}

bool LinePeer::send_raw(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE would
    // end the test program. A short send goes round the loop again for the rest.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

bool LinePeer::send_line(const std::string& line, const char* end) {
  return send_raw(line + end);
}

bool LinePeer::fill(int timeout_ms) {
  if (fd_ < 0 || eof_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) != 1) return false;
  char buf[65536];
  ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  // 0 is an orderly close and a negative value an error such as a reset; both count as the end. A
  // false with eof_ still unset means a timeout or no socket.
  if (n <= 0) {
    eof_ = true;
    return false;
  }
  pending_.append(buf, static_cast<size_t>(n));
  return true;
}

bool LinePeer::read_line(std::string* line, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The buffer is searched before the clock matters, so a line already received is returned even
    // with a timeout of 0.
    size_t lf = pending_.find('\n');
    if (lf != std::string::npos) {
      std::string l = pending_.substr(0, lf);
      // What follows the LF stays for the next call: "a\r\nb" yields "a" and keeps "b", which is
      // not returned until its own LF arrives.
      pending_.erase(0, lf + 1);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (line) *line = l;
      return true;
    }
    if (!fill(remaining_ms(deadline))) return false;
  }
}

bool LinePeer::wait_line(const std::string& prefix, std::string* line, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string l;
  while (read_line(&l, remaining_ms(deadline))) {
    if (l.compare(0, prefix.size(), prefix) == 0) {
      if (line) *line = l;
      return true;
    }
  }
  return false;
}

bool LinePeer::wait_closed(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!eof_) {
    pending_.clear();
    // A false from fill() has two meanings here: with eof_ set the loop ends and the answer is
    // true, otherwise the time ran out.
    if (!fill(remaining_ms(deadline)) && !eof_) return false;
  }
  return true;
}

LineServer::~LineServer() { close(); }

void LineServer::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int LineServer::listen(const std::string& host) {
  close();
  sockaddr_storage ss;
  socklen_t len = 0;
  if (!fill_sockaddr(host, 0, &ss, &len)) return 0;
  int fd = socket(ss.ss_family, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return 0;
  }
  // Binding to port 0 let the system choose; this reads the chosen port back into ss.
  getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
  port_ = ss.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port)
                                  : ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
  fd_ = fd;
  return port_;
}

LinePeer LineServer::accept(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  // Polling first is what limits the wait, since accept() on its own would block until someone
  // connects.
  if (fd_ < 0 || poll(&p, 1, timeout_ms) != 1) return LinePeer();
  int c = ::accept(fd_, nullptr, nullptr);
  // Scripted lines leave at once, as from a connecting peer, whatever the other side's
  // acknowledgement timing.
  int one = 1;
  if (c >= 0) setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return LinePeer(c);
}
