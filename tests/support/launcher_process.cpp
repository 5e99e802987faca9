/*
 * Runs a launcher as a child process and watches it from outside. start() forks and executes it
 * with its input on a pipe and its output in files; the waiting methods poll by reading the log or
 * output file whole again. A pid_ above 0 means that the child has not been reaped: running()
 * notices its end and keeps the status, and stop() builds on that. The free functions serve paths,
 * ports, temporary folders and descriptor counts.
 */
#include "support/launcher_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Variables that would make the launcher reach outside this machine.
const char* const kServiceVars[] = {"TALVEX_PUBLIC_IP_V4", "TALVEX_PUBLIC_IP_V6",
                                    "TALVEX_RESOLVER_V4",  "TALVEX_RESOLVER_V6",
                                    "TALVEX_IRC_SERVER",   "TALVEX_IRC_PORT",
                                    "TALVEX_WINE",         "TALVEX_UPNP"};
}  // namespace

std::string launcher_binary() { return TALVEX_BIN; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The error_code forms do not throw when the process is gone; the result is then 0 or what was
// counted so far. For the calling process itself the count includes the descriptor that the
// listing holds open.
int open_descriptors(pid_t pid) {
  int n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    ++n;
  }
  return n;
}

std::string make_temp_dir(const std::string& tag) {
  std::string pattern = "/tmp/talvex-" + tag + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

int free_tcp_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  close(s);
  return port;
}

LauncherProcess::LauncherProcess() { dir_ = make_temp_dir("run"); }

LauncherProcess::~LauncherProcess() {
  if (pid_ > 0) stop(SIGKILL, 2000);
  if (stdin_fd_ >= 0) close(stdin_fd_);
  // The variable keeps the folder whatever its value, since only its presence is tested.
  if (!dir_.empty() && !std::getenv("TALVEX_KEEP_TEST_DIRS")) {
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) {
    }
  }
}

bool LauncherProcess::start(const std::vector<std::string>& args,
                            const std::vector<std::string>& env,
                            const std::vector<std::string>& wrapper) {
  // From restart() the parameters are these members themselves; assigning a vector to itself
  // leaves it unchanged.
  args_ = args;
  env_ = env;
  wrapper_ = wrapper;
  // The pipe of an earlier run is closed first, or its descriptor would be lost when stdin_fd_ is
  // overwritten.
  if (stdin_fd_ >= 0) close(stdin_fd_);
  stdin_fd_ = -1;
  int in_pipe[2];
  if (pipe(in_pipe) != 0) return false;
  std::vector<std::string> argv_s = wrapper;
  argv_s.push_back(program_.empty() ? launcher_binary() : program_);
  argv_s.insert(argv_s.end(), args.begin(), args.end());

  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    bool service = false;
    for (const char* v : kServiceVars) {
      size_t n = std::strlen(v);
      // The '=' must follow at once, so that a longer variable name with the same beginning is not
      // dropped.
      if (std::strncmp(*e, v, n) == 0 && (*e)[n] == '=') service = true;
    }
    if (!service) env_s.push_back(*e);
  }
  // These entries are needed besides the filter above: the child inherits the whole environment
  // and setenv only adds or overwrites, so leaving a variable out of the list would not hide its
  // inherited value.
  for (const char* v : kServiceVars) env_s.push_back(std::string(v) + "=");
  env_s.push_back("TALVEX_UPNP=0");  // no router fixture unless a test brings one
  // No LAN queries onto the machine's own network: tests that list rooms turn it back on
  // inside their namespaces.
  env_s.push_back("TALVEX_LAN=0");
  env_s.push_back("SDL_VIDEODRIVER=dummy");
  env_s.push_back("SDL_AUDIODRIVER=dummy");
  env_s.push_back("TALVEX_LOG=" + log_path());
  // The caller's entries go last to override the defaults: ask_rooms passes "TALVEX_LAN=1", which
  // is set after the "TALVEX_LAN=0" above and replaces it.
  env_s.insert(env_s.end(), env.begin(), env.end());

  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    close(in_pipe[0]);
    // If the child kept its copy of the write end, close_stdin() could not bring it the end of its
    // input.
    close(in_pipe[1]);
    int out = open((dir_ + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((dir_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    if (chdir(dir_.c_str()) != 0) _exit(126);
    // Later entries win, as a shell's "VAR=x cmd" would.
    for (const std::string& kv : env_s) {
      size_t eq = kv.find('=');
      if (eq != std::string::npos) setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> argv;
    for (std::string& a : argv_s) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed. start() has returned true in the parent, so the failure
    // shows as exit status 127, as in a shell. _exit skips the exit handlers and the stdio buffers
    // copied from the test program.
    _exit(127);
  }
  close(in_pipe[0]);
  stdin_fd_ = in_pipe[1];
  pid_ = pid;
  return true;
}

std::string LauncherProcess::log() const { return read_file(log_path()); }
std::string LauncherProcess::stdout_text() const { return read_file(dir_ + "/stdout.txt"); }
std::string LauncherProcess::stderr_text() const { return read_file(dir_ + "/stderr.txt"); }

bool LauncherProcess::wait_log(const std::string& needle, int timeout_ms) const {
  // Only the sleeps are counted, not the reading, so the real wait can be longer. The log is read
  // before the limit is tested: a timeout of 0 still looks once, and 25 looks four times (at 0,
  // 10, 20 and 30).
  for (int waited = 0;; waited += 10) {
    if (log().find(needle) != std::string::npos) return true;
    if (waited >= timeout_ms) return false;
    sleep_ms(10);
  }
}

int LauncherProcess::count_log(const std::string& needle) const {
  std::istringstream in(log());
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

bool LauncherProcess::wait_stdout(const std::string& needle, int timeout_ms) const {
  for (int waited = 0;; waited += 10) {
    if (stdout_text().find(needle) != std::string::npos) return true;
    if (waited >= timeout_ms) return false;
    sleep_ms(10);
  }
}

void LauncherProcess::type(const std::string& text) {
  if (stdin_fd_ < 0) return;
  ssize_t n = write(stdin_fd_, text.data(), text.size());
  (void)n;
}

void LauncherProcess::close_stdin() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  stdin_fd_ = -1;
}

bool LauncherProcess::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    // Exit code 3 is kept as 3, an end by SIGTERM (15) as 143.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Once reaped, the number may go to another process, so no later kill or waitpid may use it.
    pid_ = -1;
    return false;
  }
  return true;
}

int LauncherProcess::stop(int sig, int timeout_ms) {
  // Signal 0 sends nothing, so stop(0, ...) just waits for an end that was asked for in another
  // way.
  if (pid_ > 0 && running()) kill(pid_, sig);
  for (int waited = 0; pid_ > 0; waited += 10) {
    if (!running()) break;
    if (waited >= timeout_ms) {
      kill(pid_, SIGKILL);
      // SIGKILL cannot be caught, so this wait needs no limit; it reaps the child and leaves no
      // zombie.
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    sleep_ms(10);
  }
  return exit_status_;
}
