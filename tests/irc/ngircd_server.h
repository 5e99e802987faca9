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
  // Raised limits (30-character nicks) suit most tests; DEFAULT_LIMITS keeps ngircd's own.
  enum Limits { RAISED_LIMITS, DEFAULT_LIMITS };
  bool start(Limits limits = RAISED_LIMITS);
  // Also listens with TLS on tls_port() with the given certificate, key and DH parameters.
  void use_tls(const std::string& cert, const std::string& key, const std::string& dh) {
    tls_cert_ = cert;
    tls_key_ = key;
    tls_dh_ = dh;
  }
  int tls_port() const { return tls_port_; }
  // Ends the server but keeps its port and configuration for restart() (a server that went
  // away for a while).
  void halt() { end_process(); }
  // Starts again on the same port and configuration (a server coming back).
  bool restart();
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
  Limits limits_ = RAISED_LIMITS;
  std::string tls_cert_, tls_key_, tls_dh_;
  int tls_port_ = 0;
  bool spawn(const std::string& listen, const std::vector<std::string>& wrapper);
  bool wait_listening();
  void end_process();
};
