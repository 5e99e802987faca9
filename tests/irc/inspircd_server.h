#pragma once
#include <sys/types.h>

#include <string>

// A real InspIRCd on 127.0.0.1 with the settings common on public networks (9-character
// nicks, the default flood control), plus the ~ (founder) and & (admin) channel ranks,
// a raised limit of connections from one address so a test can fill a channel, and no DNS
// or ident lookups. Configuration and logs live in a temporary directory; the server is a
// plain child of the test, killed when the object goes away.
class InspircdServer {
 public:
  ~InspircdServer() { stop(); }
  static bool available();  // inspircd is installed
  // Also listens with TLS (the GnuTLS module Debian ships) on tls_port().
  void use_tls(const std::string& cert, const std::string& key, const std::string& dh) {
    tls_cert_ = cert;
    tls_key_ = key;
    tls_dh_ = dh;
  }
  bool start();
  // Ends the server but keeps its port and configuration for restart() (a server that went
  // away for a while).
  void halt();
  bool restart();  // starts again on the same port and configuration
  void stop();
  int port() const { return port_; }
  int tls_port() const { return tls_port_; }
  std::string log_text() const;  // the server's own log and its output, for failure messages

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int tls_port_ = 0;
  std::string dir_;
  std::string tls_cert_, tls_key_, tls_dh_;
  void write_config(const std::string& path) const;
  bool spawn();
};
