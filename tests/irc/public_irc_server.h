#pragma once
#include <string>

#include "irc/inspircd_server.h"
#include "irc/ngircd_server.h"

// ngircd or InspIRCd as a public network runs them (9-character nicks, default flood
// control), for the tests that must hold against both.
struct PublicIrcServer {
  explicit PublicIrcServer(const std::string& which) : kind(which) {}
  std::string kind;  // "ngircd" or "inspircd"
  NgircdServer ngircd;
  InspircdServer inspircd;

  bool is_inspircd() const { return kind == "inspircd"; }
  bool available() const {
    return is_inspircd() ? InspircdServer::available() : NgircdServer::available();
  }
  std::string package() const { return is_inspircd() ? "inspircd" : "ngircd"; }
  void use_tls(const std::string& cert, const std::string& key, const std::string& dh) {
    if (is_inspircd()) {
      inspircd.use_tls(cert, key, dh);
    } else {
      ngircd.use_tls(cert, key, dh);
    }
  }
  bool start() { return is_inspircd() ? inspircd.start() : ngircd.start(NgircdServer::DEFAULT_LIMITS); }
  void halt() {
    if (is_inspircd()) {
      inspircd.halt();
    } else {
      ngircd.halt();
    }
  }
  bool restart() { return is_inspircd() ? inspircd.restart() : ngircd.restart(); }
  int port() const { return is_inspircd() ? inspircd.port() : ngircd.port(); }
  int tls_port() const { return is_inspircd() ? inspircd.tls_port() : ngircd.tls_port(); }
};

// Test names: "Ngircd", "Inspircd".
inline std::string public_server_name(const std::string& kind) {
  return kind == "inspircd" ? "Inspircd" : "Ngircd";
}
