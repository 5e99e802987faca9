#pragma once
#include <string>

// A scripted TCP peer that speaks a line protocol, for attacking or imitating a lobby or
// IRC endpoint from a test. Blocking calls, each bounded by its timeout.
class LinePeer {
 public:
  LinePeer() = default;
  explicit LinePeer(int fd) : fd_(fd) {}
  ~LinePeer();
  LinePeer(const LinePeer&) = delete;
  LinePeer& operator=(const LinePeer&) = delete;
  LinePeer(LinePeer&& other) noexcept;
  LinePeer& operator=(LinePeer&& other) noexcept;

  // host is a numeric IPv4 or IPv6 address (no brackets).
  bool connect(const std::string& host, int port, int timeout_ms = 3000);
  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool send_raw(const std::string& bytes);
  bool send_line(const std::string& line, const char* end = "\n");

  // Next complete line (LF removed, one CR before it removed); false on timeout or close.
  bool read_line(std::string* line, int timeout_ms = 3000);
  // Reads lines until one starts with prefix; the earlier ones are dropped.
  bool wait_line(const std::string& prefix, std::string* line = nullptr, int timeout_ms = 3000);
  // True when the peer closed the connection within the timeout (buffered lines discarded).
  bool wait_closed(int timeout_ms = 3000);
  void close();

 private:
  int fd_ = -1;
  std::string pending_;
  bool eof_ = false;
  bool fill(int timeout_ms);
};

// A listening socket for scripted servers (IRC fixtures, HTTP stubs).
class LineServer {
 public:
  ~LineServer();
  // Binds host ("127.0.0.1" or "::1") on port 0 and listens; returns the port or 0.
  int listen(const std::string& host);
  int port() const { return port_; }
  // Accepts one connection within the timeout; the peer is not connected on failure.
  LinePeer accept(int timeout_ms = 3000);
  void close();

 private:
  int fd_ = -1;
  int port_ = 0;
};
