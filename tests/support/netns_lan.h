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

 private:
  std::string prefix_;
  int count_ = 0;
  bool hub_ = false;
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
