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

 private:
  int home_fd_ = -1;
  bool entered_ = false;
};
