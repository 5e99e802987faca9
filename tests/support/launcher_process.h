#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A real build/talvex-launcher process for end-to-end tests. It runs in its own temporary
// working directory, headless (SDL dummy drivers), with every outside service switched
// off, and copies its log lines to <dir>/talvex.log through TALVEX_LOG.
class LauncherProcess {
 public:
  LauncherProcess();
  ~LauncherProcess();
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;

  // args: the launcher's arguments (without the program). env: extra NAME=VALUE entries,
  // applied after the defaults. wrapper: a command prefix, e.g. {"ip","netns","exec","t-h1"}.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
             const std::vector<std::string>& wrapper = {});

  // Runs this program instead of the Linux launcher from then on (the Windows build, with
  // the Wine loader as the wrapper).
  void set_program(const std::string& path) { program_ = path; }

  // Starts it again with the arguments of the last start (after it ended on its own).
  bool restart() { return start(args_, env_, wrapper_); }

  const std::string& dir() const { return dir_; }
  std::string log_path() const { return dir_ + "/talvex.log"; }
  std::string log() const;        // everything logged so far
  std::string stdout_text() const;
  std::string stderr_text() const;

  // Polls the log (every 10 ms) until a line containing needle appears.
  bool wait_log(const std::string& needle, int timeout_ms) const;
  // Number of log lines containing needle.
  int count_log(const std::string& needle) const;
  bool wait_stdout(const std::string& needle, int timeout_ms) const;

  void type(const std::string& text);  // written to the launcher's standard input
  void close_stdin();
  bool running();
  // Sends sig (if still running) and waits up to timeout_ms; returns the exit status as
  // a shell would show it (128+N for signal N), or -1 if it had to be killed.
  int stop(int sig = 15, int timeout_ms = 5000);
  pid_t pid() const { return pid_; }

 private:
  std::string dir_;
  std::string program_;
  std::vector<std::string> args_, env_, wrapper_;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int exit_status_ = -1;
};

// The launcher binary under test.
std::string launcher_binary();

// A free TCP port on loopback (bound to port 0, read back, closed).
int free_tcp_port();

// Reads a whole file; empty when missing.
std::string read_file(const std::string& path);

// Open descriptors of a process, from /proc.
int open_descriptors(pid_t pid);

// Makes a fresh temporary directory and returns its path.
std::string make_temp_dir(const std::string& tag);
