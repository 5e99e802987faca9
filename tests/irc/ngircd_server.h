#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A real ngircd on loopback (127.0.0.1 and ::1) with a fresh configuration in a temporary
// directory and a free port; stopped with SIGTERM when the object goes away.
class NgircdServer {
 public:
  ~NgircdServer() { stop(); }
  static bool available();  // ngircd is installed
  bool start();
  // Inside a network namespace: listens on listen (e.g. "10.77.0.3"), started through
  // wrapper (NetnsLan::wrapper); ready once its log says it listens.
  bool start_in(const std::string& listen, const std::vector<std::string>& wrapper);
  void stop();
  int port() const { return port_; }
  std::string log_path() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
  bool spawn(const std::string& listen, const std::vector<std::string>& wrapper);
};
