#pragma once
#include <string>

// A certificate authority made for one test with the openssl command line, in a temporary
// directory: ca.pem signs server.pem (key server.key) for 127.0.0.1 and ::1. Removed with
// the object.
class TestCa {
 public:
  ~TestCa();
  static bool available();  // the openssl program is installed
  bool make();
  // After make(): expired.pem, the server's certificate again (same key) but already expired.
  bool make_expired();
  std::string expired_cert_file() const { return dir_ + "/expired.pem"; }
  std::string dir() const { return dir_; }
  std::string ca_file() const { return dir_ + "/ca.pem"; }
  std::string cert_file() const { return dir_ + "/server.pem"; }
  std::string key_file() const { return dir_ + "/server.key"; }

 private:
  std::string dir_;
};
