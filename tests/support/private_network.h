#pragma once

// Moves the calling thread, and every process it starts from then on, into a fresh network
// namespace with only its own loopback (127.0.0.1 and ::1), and back on destruction. Tests
// that start a console host, which always listens on the fixed lobby port 23514, use it so
// that concurrent test runs on one machine cannot collide. ok() is false where the system
// refuses (not root, no namespaces); the test then runs in the shared namespace.
class PrivateNetwork {
 public:
  PrivateNetwork();
  ~PrivateNetwork();
  PrivateNetwork(const PrivateNetwork&) = delete;
  PrivateNetwork& operator=(const PrivateNetwork&) = delete;
  bool ok() const { return entered_; }

  // Gives the private loopback one more IPv6 address (for example a ULA such as fd77::1),
  // usable at once; a way to join over real IPv6 where ::1 is not accepted as a target.
  bool add_ipv6(const char* address);

 private:
  int home_fd_ = -1;
  bool entered_ = false;
};
