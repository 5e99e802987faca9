#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/process.h"

extern char** environ;

namespace {
// Signals the launcher may ignore or catch must reach the game with their defaults.
void reset_signals(posix_spawnattr_t* attr) {
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGHUP);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(attr, &defaults);
  posix_spawnattr_setsigmask(attr, &none);
  // Its own process group: Ctrl+C typed at the launcher's console ends the launcher, not
  // the game.
  posix_spawnattr_setpgroup(attr, 0);
  posix_spawnattr_setflags(attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
}
}  // namespace

int process_spawn(const char* program, const char* const* argv, const char* workdir, int* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return errno;
  posix_spawnattr_init(&attr);
  reset_signals(&attr);
  // The console belongs to the launcher; lobby sockets and listeners stay with it too.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (workdir && *workdir) posix_spawn_file_actions_addchdir_np(&actions, workdir);
  pid_t child = 0;
  int rc = posix_spawn(&child, program, &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return rc;
  *pid = static_cast<int>(child);
  return 0;
}

int process_poll(int pid, int* exit_code) {
  int status = 0;
  pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (r == 0) return 0;
  if (r < 0) {
    if (errno == EINTR) return 0;
    *exit_code = 0;
    return 1;
  }
  if (WIFEXITED(status)) {
    *exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    *exit_code = 128 + WTERMSIG(status);
  } else {
    *exit_code = 0;
  }
  return 1;
}
