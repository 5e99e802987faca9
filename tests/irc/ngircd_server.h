#pragma once
#include <sys/types.h>

#include <string>

// A real ngircd on loopback (127.0.0.1 and ::1) with a fresh configuration in a temporary
// directory and a free port; stopped with SIGTERM when the object goes away.
class NgircdServer {
 public:
  ~NgircdServer() { stop(); }
  static bool available();  // ngircd is installed
  bool start();
  void stop();
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
};
