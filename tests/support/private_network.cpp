/*
 * Moves the calling thread into a new network namespace with unshare, and back with setns when the
 * object goes. The constructor first keeps a descriptor of the old namespace, then brings lo up
 * and waits for ::1; entered_ tells the other methods whether the move held. Membership belongs to
 * a thread, so the object must be destroyed on the thread that made it.
 */
#include "support/private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
bool loopback_up() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  ifreq req{};
  std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(s, SIOCGIFFLAGS, &req) == 0;
  req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP | IFF_RUNNING);
  ok = ok && ioctl(s, SIOCSIFFLAGS, &req) == 0;
  close(s);
  return ok;
}
}  // namespace

PrivateNetwork::PrivateNetwork() {
  home_fd_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (home_fd_ < 0) return;
  if (unshare(CLONE_NEWNET) != 0) return;
  entered_ = true;
  if (!loopback_up()) {
    setns(home_fd_, CLONE_NEWNET);
    entered_ = false;
    return;
  }
  // IPv6 loopback appears a moment after the link comes up.
  for (int i = 0; i < 100; ++i) {
    // Binding ::1 is the probe, as it fails until the address exists. After 100 tries 10 ms apart
    // the constructor goes on anyway.
    int s = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    bool bound = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (s >= 0) close(s);
    if (bound) break;
    usleep(10000);
  }
}

bool PrivateNetwork::add_ipv6(const char* address) {
  if (!entered_) return false;
  std::string cmd = std::string("ip -6 addr add ") + address + "/128 dev lo nodad 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

PrivateNetwork::~PrivateNetwork() {
  if (entered_) setns(home_fd_, CLONE_NEWNET);
  if (home_fd_ >= 0) close(home_fd_);
}
