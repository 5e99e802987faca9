// The open-file dialog as a child process. The launcher keeps its frame loop running
// while the player browses, so a host goes on reading, pinging and relaying chat; the
// answer is the first line the program prints on its standard output.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_copy.h"

extern char** environ;

namespace {
struct DialogChild {
  int pid = 0;
  int out_fd = -1;
  FileDialogPurpose purpose = DIALOG_NONE;
  char answer[4096] = {0};
  int answer_len = 0;
};

DialogChild g_dialog;

// Reads what the child printed so far; the answer is one short line, so the pipe never
// fills, but reading as we go keeps a chatty program from blocking on it.
void drain_output() {
  if (g_dialog.out_fd < 0) return;
  for (;;) {
    int room = static_cast<int>(sizeof g_dialog.answer) - 1 - g_dialog.answer_len;
    char scratch[512];
    char* into = room > 0 ? g_dialog.answer + g_dialog.answer_len : scratch;
    int size = room > 0 ? room : static_cast<int>(sizeof scratch);
    ssize_t n = read(g_dialog.out_fd, into, static_cast<size_t>(size));
    if (n > 0) {
      if (room > 0) g_dialog.answer_len += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  g_dialog.answer[g_dialog.answer_len] = '\0';
}

void first_line(const char* text, char* out, int size) {
  int n = 0;
  while (text[n] && text[n] != '\n' && text[n] != '\r') n++;
  if (n >= size) n = 0;  // a path that does not fit is no answer at all
  memcpy(out, text, static_cast<size_t>(n));
  out[n] = '\0';
}

void forget_child() {
  if (g_dialog.out_fd >= 0) close(g_dialog.out_fd);
  g_dialog = DialogChild();
}

int spawn_with_output(const DialogArgv& args, const char* path) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGCHLD, SIGHUP}) sigaddset(&defaults, sig);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  int rc = posix_spawn(&child, path, &actions, &attr, const_cast<char* const*>(args.argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return rc;
  }
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  g_dialog.pid = static_cast<int>(child);
  g_dialog.out_fd = fds[0];
  return 0;
}

// TALVEX_DIALOG set and not empty names the program; set but empty turns dialogs off.
enum ProgramKind { PROGRAM_NONE, PROGRAM_ZENITY, PROGRAM_KDIALOG };
ProgramKind find_dialog_program(char* path, size_t size) {
  const char* chosen = getenv("TALVEX_DIALOG");
  if (chosen) return find_program(chosen, path, size) ? PROGRAM_ZENITY : PROGRAM_NONE;
  if (find_program("zenity", path, size)) return PROGRAM_ZENITY;
  if (find_program("kdialog", path, size)) return PROGRAM_KDIALOG;
  return PROGRAM_NONE;
}
}  // namespace

FileDialogStart file_dialog_start(const FileDialogRequest& request) {
  if (g_dialog.pid) return DIALOG_START_FAILED;
  char path[4096];
  ProgramKind kind = find_dialog_program(path, sizeof path);
  if (kind == PROGRAM_NONE) return DIALOG_NO_PROGRAM;
  static DialogArgv args;
  if (kind == PROGRAM_ZENITY) {
    dialog_argv_zenity(path, request, &args);
  } else {
    dialog_argv_kdialog(path, request, &args);
  }
  if (spawn_with_output(args, path) != 0) return DIALOG_START_FAILED;
  g_dialog.purpose = request.purpose;
  return DIALOG_STARTED;
}

int file_dialog_open() { return g_dialog.pid != 0; }

int file_dialog_poll(FileDialogPurpose* purpose, char* path, int path_size) {
  if (purpose) *purpose = DIALOG_NONE;
  if (path && path_size > 0) path[0] = '\0';
  if (!g_dialog.pid) return 0;
  drain_output();
  int exit_code = 0;
  if (!process_poll(g_dialog.pid, &exit_code)) return 0;
  drain_output();
  if (purpose) *purpose = g_dialog.purpose;
  if (exit_code == 0 && path && path_size > 0) first_line(g_dialog.answer, path, path_size);
  forget_child();
  return 1;
}

void file_dialog_close() {
  if (!g_dialog.pid) return;
  kill(static_cast<pid_t>(g_dialog.pid), SIGTERM);
  int status = 0;
  // The dialog goes with the launcher; a program that ignores SIGTERM gets SIGKILL.
  for (int i = 0; i < 50; i++) {
    if (waitpid(static_cast<pid_t>(g_dialog.pid), &status, WNOHANG) != 0) {
      forget_child();
      return;
    }
    usleep(10000);
  }
  kill(static_cast<pid_t>(g_dialog.pid), SIGKILL);
  waitpid(static_cast<pid_t>(g_dialog.pid), &status, 0);
  forget_child();
}
