#pragma once
#include <string>
#include <vector>

// A few test hosts, each in its own network namespace, joined by a bridge in a hub
// namespace: host i (1-based) has 10.77.0.i/24 and fd77::i/64. Traffic stays between the
// namespaces. Everything is deleted by the destructor.
class NetnsLan {
 public:
  NetnsLan() = default;
  ~NetnsLan();
  NetnsLan(const NetnsLan&) = delete;
  NetnsLan& operator=(const NetnsLan&) = delete;

  // Creates the hub and hosts 1..count. False, with the reason, where namespaces cannot be
  // made (tests then skip).
  bool create(int count, std::string* why);
  std::string ns(int i) const;
  // The command prefix that runs a program on host i.
  std::vector<std::string> wrapper(int i) const;

  // Takes host i's IPv4 address away: an IPv6-only host.
  bool remove_ipv4(int i);

  // A host one router away: the router has 10.77.0.254 and fd77::fe on the bridge, the far
  // host 10.78.0.2 and fd78::2 behind it, and the hosts on the bridge route there through
  // it. False, with the reason, when it cannot be built.
  bool add_routed_host(std::string* why);
  std::string routed_ns() const { return prefix_ + "far"; }
  std::vector<std::string> routed_wrapper() const { return {"ip", "netns", "exec", routed_ns()}; }

 private:
  std::string prefix_;
  int count_ = 0;
  bool hub_ = false;
  bool routed_ = false;
};

// This thread inside one of the namespaces (an in-process lobby on a host of the lan),
// back in the namespace it came from when the visit ends.
class NetnsVisit {
 public:
  NetnsVisit() = default;
  ~NetnsVisit();
  NetnsVisit(const NetnsVisit&) = delete;
  NetnsVisit& operator=(const NetnsVisit&) = delete;
  bool enter(const std::string& ns);

 private:
  int home_ = -1;
};
