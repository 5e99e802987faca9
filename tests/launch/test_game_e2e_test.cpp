// The stand-in game itself, between hosts in network namespaces: the launch tests rely on
// it exiting 0 only when every peer was heard.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/launcher_process.h"
#include "support/netns_lan.h"

namespace {

pid_t run_game_in(const NetnsLan& lan, int host, const std::string& dir,
                 const char* timeout_ms = "5000") {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TEST_GAME_TIMEOUT_MS", timeout_ms, 1);
    std::string ns = lan.ns(host);
    execlp("ip", "ip", "netns", "exec", ns.c_str(), TALVEX_TEST_GAME, "-net", "netlist.txt",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int wait_code(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void write_netlist(const std::string& dir, const std::string& iface,
                   const std::vector<std::string>& allow) {
  std::ofstream out(dir + "/netlist.txt", std::ios::binary);
  out << "interface " << iface << "\r\nmode peer\r\n";
  for (const std::string& a : allow) out << "allow " << a << "\r\n";
}

TEST(E2eTestGame, ExitsZeroOnlyWhenEveryPeerAnswers) {
  NetnsLan lan;
  std::string why;
  if (!lan.create(3, &why)) GTEST_SKIP() << why;
  std::string dirs[3];
  for (std::string& d : dirs) d = make_temp_dir("tgame");
  // Host 1 and 2 over IPv6, host 3 over IPv4 through a dual-stack socket on host 1.
  write_netlist(dirs[0], "[::]:23513", {"[fd77::2]:23513", "[::ffff:10.77.0.3]:23513"});
  write_netlist(dirs[1], "[fd77::2]:23513", {"[fd77::1]:23513"});
  write_netlist(dirs[2], "0.0.0.0:23513", {"10.77.0.1:23513"});
  pid_t pids[3];
  for (int i = 0; i < 3; ++i) pids[i] = run_game_in(lan, i + 1, dirs[i]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(wait_code(pids[i]), 0) << "host " << i + 1;
  EXPECT_NE(read_file(dirs[0] + "/test_game_args.txt").find("-net\nnetlist.txt\n"),
            std::string::npos);

  // A peer that never runs: the others give up with a failure.
  write_netlist(dirs[0], "0.0.0.0:23513", {"10.77.0.2:23513"});
  EXPECT_EQ(wait_code(run_game_in(lan, 1, dirs[0], "800")), 1);
  for (const std::string& d : dirs) EXPECT_EQ(std::system(("rm -rf '" + d + "'").c_str()), 0);
}

}  // namespace
