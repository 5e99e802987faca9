// A launcher ignores SIGPIPE from its start: a peer or router closing while it writes
// must not end the process. Seen from outside, in the signal mask of a running launcher.
#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>
#include <string>

#include "support/launcher_process.h"
#include "support/private_network.h"
#include "support/wait_until.h"

namespace {
// The SigIgn mask of a process, from /proc.
unsigned long long ignored_signals(pid_t pid) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigIgn:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}
}  // namespace

TEST(ProcessStart, LauncherIgnoresBrokenPipes) {
  PrivateNetwork net;  // the console host's fixed lobby port
  if (!net.ok()) GTEST_SKIP() << "private network namespaces are refused here (run as root)";
  // The child must not simply inherit an ignored SIGPIPE from this test process.
  struct sigaction dfl {}, old {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &dfl, &old);
  LauncherProcess host;
  bool started = host.start({"host", "duke3d_w32.exe", "-name", "Hal"});
  sigaction(SIGPIPE, &old, nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(host.wait_log("*** HOSTING ON", 15000)) << host.log();
  const unsigned long long pipe_bit = 1ull << (SIGPIPE - 1);
  EXPECT_NE(ignored_signals(host.pid()) & pipe_bit, 0u);
  EXPECT_TRUE(host.running());
}
