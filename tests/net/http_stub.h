#pragma once
// A one-connection HTTP server on loopback for the public-address lookup: it accepts one
// request, records it, answers with a canned reply (or stays silent) and closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

class HttpStub {
 public:
  // ipv6: listen on ::1 instead of 127.0.0.1. silent: never answer; hold the connection
  // until the client gives up (at most hold_ms).
  HttpStub(std::string reply, bool ipv6 = false, bool silent = false, int hold_ms = 6000)
      : reply_(std::move(reply)), silent_(silent), hold_ms_(hold_ms), ipv6_(ipv6) {
    listener_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (ipv6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_loopback;
      bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
      socklen_t len = sizeof(a);
      getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
      port_ = ntohs(a.sin6_port);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
      socklen_t len = sizeof(a);
      getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
      port_ = ntohs(a.sin_port);
    }
    listen(listener_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpStub() {
    thread_done_wait();
    close(listener_);
  }
  int port() const { return port_; }
  std::string endpoint() const {
    return (ipv6_ ? "[::1]:" : "127.0.0.1:") + std::to_string(port_);
  }
  // What the client sent (valid once the exchange is over, i.e. after the fetch returned).
  std::string request() {
    thread_done_wait();
    return request_;
  }
  int connections() {
    thread_done_wait();
    return connections_;
  }

 private:
  void thread_done_wait() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
    }
  }
  bool wait_readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
  }
  void serve() {
    // Bounded: gives up accepting after 5 s in all.
    int conn = -1;
    for (int i = 0; i < 50 && !stop_ && conn < 0; ++i) {
      if (wait_readable(listener_, 100)) conn = accept(listener_, nullptr, nullptr);
    }
    if (conn < 0) return;
    ++connections_;
    char buf[4096];
    while (request_.find("\r\n\r\n") == std::string::npos && wait_readable(conn, 2000)) {
      ssize_t n = recv(conn, buf, sizeof(buf), 0);
      if (n <= 0) break;
      request_.append(buf, static_cast<size_t>(n));
    }
    if (silent_) {
      // Hold until the client closes its end (recv returns 0) or the hold time ends.
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hold_ms_);
      while (!stop_ && std::chrono::steady_clock::now() < until) {
        if (wait_readable(conn, 50) && recv(conn, buf, sizeof(buf), 0) <= 0) break;
      }
    } else {
      send(conn, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    }
    close(conn);
  }

  std::string reply_;
  bool silent_;
  int hold_ms_;
  bool ipv6_ = false;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  int connections_ = 0;
  std::string request_;
  std::thread thread_;
};
