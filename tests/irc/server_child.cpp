/*
 * Finds, starts and ends the server programs that tests run as children, and deletes their
 * folders. The caller's pid variable links the steps: a successful start fills it, and a failed
 * start or the end of the child sets it to -1. Ending therefore does nothing when no child is
 * running.
 */
#include "irc/server_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

extern char** environ;

std::string find_server_program(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"}) {
    std::string path = std::string(dir) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

bool spawn_server_child(std::vector<std::string> args, const std::string& log, pid_t* pid,
                        const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added, so with a folder given a relative log path is resolved
  // inside it.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  int rc = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) *pid = -1;
  return rc == 0;
}

void end_server_child(pid_t* pid, int sig) {
  // To kill(), 0 means the caller's whole process group and -1 every process it may signal, so
  // neither may get through.
  if (*pid <= 0) return;
  kill(*pid, sig);
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = waitpid(*pid, nullptr, WNOHANG) == *pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(*pid, SIGKILL);
    // Collects the killed child so that it does not remain as a zombie.
    waitpid(*pid, nullptr, 0);
  }
  *pid = -1;
}

void remove_server_folder(std::string* folder) {
  if (folder->empty()) return;
  // With an error code remove_all reports failure without throwing, which matters because
  // destructors reach this function.
  std::error_code ec;
  std::filesystem::remove_all(*folder, ec);
  folder->clear();
}
