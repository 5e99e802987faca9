/*
 * Builds small test networks by running ip commands through the shell, and stops at the first step
 * that fails. create() has to come first, because it picks the prefix that names the namespaces;
 * add_routed_host() then hangs a router on the same bridge and gives the hosts made so far a route
 * through it. Two flags and a host count record how far the building got, and the destructor works
 * from them. NetnsVisit stands apart from this: it moves the calling thread into a namespace by
 * name and back again.
 */
#include "support/netns_lan.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>

namespace {
bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
}  // namespace

// No link is removed by itself: a veth pair goes away with the namespace that holds either end.
// This also cleans up after a partial build, where a delete of a namespace that was not added
// fails and is ignored.
NetnsLan::~NetnsLan() {
  if (routed_) {
    run("ip netns del " + prefix_ + "rt");
    run("ip netns del " + routed_ns());
  }
  for (int i = 1; i <= count_; ++i) run("ip netns del " + ns(i));
  if (hub_) run("ip netns del " + prefix_ + "hub");
}

std::string NetnsLan::ns(int i) const { return prefix_ + "h" + std::to_string(i); }

std::vector<std::string> NetnsLan::wrapper(int i) const { return {"ip", "netns", "exec", ns(i)}; }

bool NetnsLan::create(int count, std::string* why) {
  static int serial = 0;
  // The process id keeps concurrent test programs apart, the serial keeps objects within one
  // program apart. The first object in process 4321 gets "tl4321x0-", so its host 2 is
  // "tl4321x0-h2".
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
    // Counted before the links are built, so that the destructor deletes this namespace even when
    // one of the next commands fails.
    count_ = i;
    // Both veth ends are created inside their namespaces, so veth1 and p1 can exist in several
    // LANs at once without a clash. nodad skips duplicate address detection, which would hold the
    // IPv6 address back for a moment.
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

bool NetnsLan::remove_ipv4(int i) {
  std::string n = std::to_string(i);
  return run("ip -n " + ns(i) + " addr del 10.77.0." + n + "/24 dev veth" + n);
}

bool NetnsLan::add_routed_host(std::string* why) {
  std::string hub = prefix_ + "hub";
  std::string rt = prefix_ + "rt";
  std::string far = routed_ns();
  if (!run("ip netns add " + rt)) {
    *why = "could not add the router namespace";
    return false;
  }
  routed_ = true;
  bool ok = run("ip netns add " + far) && run("ip -n " + rt + " link set lo up") &&
            run("ip -n " + far + " link set lo up") &&
            run("ip link add rb netns " + rt + " type veth peer name prt netns " + hub) &&
            run("ip -n " + hub + " link set prt master br0") && run("ip -n " + hub + " link set prt up") &&
            run("ip -n " + rt + " addr add 10.77.0.254/24 dev rb") &&
            run("ip -n " + rt + " addr add fd77::fe/64 dev rb nodad") && run("ip -n " + rt + " link set rb up") &&
            run("ip link add rf netns " + rt + " type veth peer name vethf netns " + far) &&
            run("ip -n " + rt + " addr add 10.78.0.1/24 dev rf") &&
            run("ip -n " + rt + " addr add fd78::1/64 dev rf nodad") && run("ip -n " + rt + " link set rf up") &&
            run("ip -n " + far + " addr add 10.78.0.2/24 dev vethf") &&
            run("ip -n " + far + " addr add fd78::2/64 dev vethf nodad") &&
            run("ip -n " + far + " link set vethf up") &&
            run("ip -n " + far + " route add default via 10.78.0.1") &&
            run("ip -n " + far + " -6 route add default via fd78::1") &&
            run("ip netns exec " + rt + " sysctl -qw net.ipv4.ip_forward=1") &&
            run("ip netns exec " + rt + " sysctl -qw net.ipv6.conf.all.forwarding=1");
  // The bridge hosts have no default route, so each needs one for either far subnet. Replies find
  // their way back through the far host's default route.
  for (int i = 1; ok && i <= count_; ++i) {
    ok = run("ip -n " + ns(i) + " route add 10.78.0.0/24 via 10.77.0.254") &&
         run("ip -n " + ns(i) + " -6 route add fd78::/64 via fd77::fe");
  }
  if (!ok) *why = "could not build the routed namespace (ip link/addr/route refused)";
  return ok;
}

bool NetnsVisit::enter(const std::string& ns) {
  // Kept from the first call on, so entering a second namespace does not make the first one the
  // place to return to.
  if (home_ < 0) home_ = open("/proc/self/ns/net", O_RDONLY);
  int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY);
  bool ok = home_ >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
  // The thread's membership keeps the namespace in use, so the descriptor is not needed after
  // setns.
  if (fd >= 0) close(fd);
  return ok;
}

NetnsVisit::~NetnsVisit() {
  if (home_ < 0) return;
  setns(home_, CLONE_NEWNET);
  close(home_);
}
