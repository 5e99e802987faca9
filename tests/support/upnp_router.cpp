/*
 * Builds a LAN, a router and a WAN namespace, loads a firewall into the router and runs miniupnpd
 * there as a child process. start() goes in that order because the rules name the router's
 * interfaces and the daemon works on the chains the rules create. The configuration, the ruleset
 * and the daemon's log live in a temporary directory; the log serves both to detect readiness and
 * to explain a failure. The destructor undoes whatever part of this was reached.
 */
#include "support/upnp_router.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/launcher_process.h"

namespace {
bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// Error output is mixed into the result, so a failing tool's message is returned as text; the exit
// status is dropped.
std::string capture(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Forwarding drops what no rule accepts: LAN to WAN passes, and so do replies. A new connection
// from the WAN gets in only if the miniupnpd chain accepts it, and that chain and the two nat ones
// start empty for the daemon to fill with its mappings.
const char* kRuleset = R"(table inet filter {
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "rlan" oifname "rwan" accept
    jump miniupnpd
  }
  chain miniupnpd {
  }
  chain prerouting {
    type nat hook prerouting priority -100; policy accept;
    jump prerouting_miniupnpd
  }
  chain postrouting {
    type nat hook postrouting priority 100; policy accept;
    jump postrouting_miniupnpd
    oifname "rwan" masquerade
  }
  chain prerouting_miniupnpd {
  }
  chain postrouting_miniupnpd {
  }
}
)";

// The rules are tried in order. A LAN client may map ports from 1024 up on both sides, so a
// request for external port 80 falls through to the deny line.
const char* kConfig = R"(ext_ifname=rwan
listening_ip=rlan
port=5000
enable_natpmp=yes
enable_upnp=yes
secure_mode=yes
system_uptime=yes
uuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b
allow 1024-65535 10.88.1.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
)";

void write(const std::string& path, const char* text) {
  std::ofstream f(path);
  f << text;
}
}  // namespace

// The daemon is stopped before its namespace is deleted. It gets about 3 s (300 turns of 10 ms) to
// end by itself; once the loop has reaped it, the second waitpid returns -1, not 0, and the
// SIGKILL is skipped.
UpnpRouter::~UpnpRouter() {
  if (daemon_ > 0) {
    kill(daemon_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300 && waitpid(daemon_, &status, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(daemon_, &status, WNOHANG) == 0) {
      kill(daemon_, SIGKILL);
      waitpid(daemon_, &status, 0);
    }
  }
  const char* names[] = {"lan", "rtr", "wan"};
  // made_ counts from the front of the list, so the names must stand in the same order as in
  // start().
  for (int i = 0; i < made_; ++i) run("ip netns del " + prefix_ + names[i]);
  if (!dir_.empty()) run("rm -rf '" + dir_ + "'");
}

bool UpnpRouter::start(std::string* why) {
  // Checked before anything is created, so a test that skips here leaves nothing to remove.
  for (const char* tool : {"miniupnpd", "upnpc", "nft"}) {
    if (!run(std::string("command -v ") + tool)) {
      *why = std::string(tool) + " is not installed";
      return false;
    }
  }
  static int serial = 0;
  prefix_ = "tu" + std::to_string(getpid()) + "x" + std::to_string(serial++) + "-";
  const char* names[] = {"lan", "rtr", "wan"};
  for (const char* n : names) {
    if (!run("ip netns add " + prefix_ + n)) {
      *why = "network namespaces cannot be created here (ip netns add refused)";
      return false;
    }
    ++made_;
    run("ip -n " + prefix_ + n + " link set lo up");
  }
  std::string lan = prefix_ + "lan", rtr = prefix_ + "rtr", wan = prefix_ + "wan";
  bool ok =
      run("ip link add lan0 netns " + lan + " type veth peer name rlan netns " + rtr) &&
      run("ip link add wan0 netns " + wan + " type veth peer name rwan netns " + rtr) &&
      run("ip -n " + lan + " addr add 10.88.1.2/24 dev lan0") &&
      run("ip -n " + lan + " link set lan0 up") &&
      run("ip -n " + lan + " route add default via 10.88.1.1") &&
      run("ip -n " + rtr + " addr add 10.88.1.1/24 dev rlan") &&
      run("ip -n " + rtr + " link set rlan up") &&
      run("ip -n " + rtr + " addr add 11.88.0.1/24 dev rwan") &&
      run("ip -n " + rtr + " link set rwan up") &&
      run("ip -n " + wan + " addr add 11.88.0.2/24 dev wan0") &&
      run("ip -n " + wan + " link set wan0 up") &&
      run("ip netns exec " + rtr + " sysctl -qw net.ipv4.ip_forward=1");
  if (!ok) {
    *why = "could not build the router's namespaces (ip link/addr refused)";
    return false;
  }
  dir_ = make_temp_dir("router");
  write(dir_ + "/rules.nft", kRuleset);
  write(dir_ + "/miniupnpd.conf", kConfig);
  if (!run("ip netns exec " + rtr + " nft -f " + dir_ + "/rules.nft")) {
    *why = "nft refused the router's ruleset";
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    std::string log = dir_ + "/miniupnpd.log";
    FILE* out = std::freopen(log.c_str(), "w", stdout);
    if (out) dup2(fileno(out), 2);
    std::string conf = dir_ + "/miniupnpd.conf";
    std::string pidfile = dir_ + "/miniupnpd.pid";
    // "ip netns exec" replaces itself with the program and -d keeps miniupnpd in the foreground,
    // so the pid from fork is the daemon's own and can be signalled and waited for.
    execlp("ip", "ip", "netns", "exec", rtr.c_str(), "miniupnpd", "-f", conf.c_str(), "-d", "-P",
           pidfile.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit keeps the child from running the test program's exit
    // handlers.
    _exit(127);
  }
  daemon_ = pid;
  // Ready once it answers on its HTTP port; a hang guard only.
  for (int i = 0; i < 500; ++i) {
    if (daemon_log().find("HTTP listening on port 5000") != std::string::npos) return true;
    int status = 0;
    if (waitpid(daemon_, &status, WNOHANG) == daemon_) {
      // The child has been reaped here, so the destructor must not signal a pid that may by then
      // belong to another process.
      daemon_ = -1;
      *why = "miniupnpd exited: " + daemon_log();
      return false;
    }
    usleep(10000);
  }
  *why = "miniupnpd did not start: " + daemon_log();
  return false;
}

std::string UpnpRouter::list_mappings() const {
  return capture("ip netns exec " + prefix_ + "lan upnpc -l");
}

std::string UpnpRouter::daemon_log() const { return read_file(dir_ + "/miniupnpd.log"); }
