#include "support/netns_lan.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>

namespace {
bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
}  // namespace

NetnsLan::~NetnsLan() {
  for (int i = 1; i <= count_; ++i) run("ip netns del " + ns(i));
  if (hub_) run("ip netns del " + prefix_ + "hub");
}

std::string NetnsLan::ns(int i) const { return prefix_ + "h" + std::to_string(i); }

std::vector<std::string> NetnsLan::wrapper(int i) const { return {"ip", "netns", "exec", ns(i)}; }

bool NetnsLan::create(int count, std::string* why) {
  static int serial = 0;
  prefix_ = "tl" + std::to_string(getpid()) + "x" + std::to_string(serial++) + "-";
  std::string hub = prefix_ + "hub";
  if (!run("ip netns add " + hub)) {
    *why = "network namespaces cannot be created here (ip netns add refused)";
    return false;
  }
  hub_ = true;
  bool ok = run("ip -n " + hub + " link set lo up") &&
            run("ip -n " + hub + " link add br0 type bridge") &&
            run("ip -n " + hub + " link set br0 up");
  for (int i = 1; ok && i <= count; ++i) {
    std::string n = ns(i);
    std::string v = "veth" + std::to_string(i);
    std::string p = "p" + std::to_string(i);
    ok = run("ip netns add " + n);
    if (!ok) break;
    count_ = i;
    ok = run("ip -n " + n + " link set lo up") &&
         run("ip link add " + v + " netns " + n + " type veth peer name " + p + " netns " + hub) &&
         run("ip -n " + hub + " link set " + p + " master br0") &&
         run("ip -n " + hub + " link set " + p + " up") &&
         run("ip -n " + n + " addr add 10.77.0." + std::to_string(i) + "/24 dev " + v) &&
         run("ip -n " + n + " addr add fd77::" + std::to_string(i) + "/64 dev " + v + " nodad") &&
         run("ip -n " + n + " link set " + v + " up");
  }
  if (!ok) *why = "could not build the namespace network (ip link/addr refused)";
  return ok;
}

bool NetnsVisit::enter(const std::string& ns) {
  if (home_ < 0) home_ = open("/proc/self/ns/net", O_RDONLY);
  int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY);
  bool ok = home_ >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

NetnsVisit::~NetnsVisit() {
  if (home_ < 0) return;
  setns(home_, CLONE_NEWNET);
  close(home_);
}
