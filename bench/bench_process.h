#pragma once
// Helpers shared by the process benchmarks: the launcher and Xvfb as real child
// processes, and their CPU time and memory read from /proc.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// Starts the launcher in cwd with every outside service off and the extra NAME=VALUE
// entries added; output goes to /dev/null. Returns the pid or -1.
inline pid_t spawn_launcher(const std::string& cwd, const std::vector<std::string>& extra,
                            const std::vector<std::string>& args = {}) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + cwd, "SDL_AUDIODRIVER=dummy",
                                  "TALVEX_PUBLIC_IP_V4=", "TALVEX_PUBLIC_IP_V6=",
                                  "TALVEX_RESOLVER_V4=", "TALVEX_RESOLVER_V6=",
                                  "TALVEX_IRC_SERVER=", "TALVEX_IRC_PORT=", "TALVEX_WINE="};
  // No LAN queries onto the machine's network unless the caller asks (inside a namespace).
  bool lan_given = false;
  for (const std::string& e : extra) lan_given = lan_given || e.rfind("TALVEX_LAN=", 0) == 0;
  if (!lan_given) env.push_back("TALVEX_LAN=0");
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::vector<std::string> words = {TALVEX_BIN};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// utime + stime in clock ticks.
inline long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  size_t close_paren = stat.rfind(')');
  if (close_paren == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close_paren + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// A "Vm..." line of /proc/PID/status in kB, or -1.
inline long status_kb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  return -1;
}

inline std::string make_temp_dir() {
  char tmpl[] = "/tmp/talvex-bench-XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "";
}

}  // namespace bench
