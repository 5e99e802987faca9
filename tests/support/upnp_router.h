#pragma once
#include <string>
#include <vector>

// A home router for tests: three network namespaces, a LAN host (10.88.1.2) behind a
// router that masquerades it to its WAN address (11.88.0.1), and a WAN host (11.88.0.2).
// The router runs the real miniupnpd (nftables flavour) for UPnP-IGD and NAT-PMP on its
// LAN side. The addresses exist only inside these namespaces, which have no link to the
// machine's own network. Everything is removed by the destructor.
class UpnpRouter {
 public:
  UpnpRouter() = default;
  ~UpnpRouter();
  UpnpRouter(const UpnpRouter&) = delete;
  UpnpRouter& operator=(const UpnpRouter&) = delete;

  // False, with the reason, when a piece is missing or refused (tests then skip).
  bool start(std::string* why);
  std::vector<std::string> lan_wrapper() const { return {"ip", "netns", "exec", prefix_ + "lan"}; }
  std::vector<std::string> wan_wrapper() const { return {"ip", "netns", "exec", prefix_ + "wan"}; }
  // `upnpc -l` run on the LAN host: the router's list of mappings.
  std::string list_mappings() const;
  std::string daemon_log() const;

 private:
  std::string prefix_;
  std::string dir_;
  int made_ = 0;  // namespaces created
  int daemon_ = -1;
};
