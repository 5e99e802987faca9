#include "irc/ngircd_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/launcher_process.h"
#include "support/line_peer.h"

extern char** environ;

namespace {
std::string ngircd_path() {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"}) {
    std::string path = std::string(dir) + "/ngircd";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}
}  // namespace

bool NgircdServer::available() { return !ngircd_path().empty(); }

bool NgircdServer::spawn(const std::string& listen, const std::vector<std::string>& wrapper) {
  std::string binary = ngircd_path();
  if (binary.empty()) return false;
  if (dir_.empty()) {
    dir_ = make_temp_dir("ngircd");
    port_ = free_tcp_port();
    if (!tls_cert_.empty()) tls_port_ = free_tcp_port();
  }
  std::string conf = dir_ + "/ngircd.conf";
  std::ofstream(conf) << "[Global]\n  Name = irc.test.local\n  Info = test\n"
                      << "  Listen = " << listen << "\n  Ports = " << port_ << "\n"
                      << "  MotdPhrase = test server\n"
                      << "[Limits]\n  MaxConnectionsIP = 0\n  MaxPenaltyTime = 0\n"
                      << (limits_ == RAISED_LIMITS ? "  MaxNickLength = 30\n" : "")
                      << "  PingTimeout = 600\n  PongTimeout = 600\n"
                      << "[Options]\n  Ident = no\n  DNS = no\n  PAM = no\n";
  if (!tls_cert_.empty()) {
    std::ofstream(conf, std::ios::app) << "[SSL]\n  CertFile = " << tls_cert_ << "\n  KeyFile = " << tls_key_
                                       << "\n  DHFile = " << tls_dh_ << "\n  Ports = " << tls_port_ << "\n";
  }
  std::string log = log_path();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> args = wrapper;
  for (const std::string& a : {binary, std::string("--nodaemon"), std::string("--passive"),
                               std::string("--config"), conf}) {
    args.push_back(a);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) pid_ = -1;
  return rc == 0;
}

std::string NgircdServer::log_path() const { return dir_ + "/ngircd.log"; }

bool NgircdServer::wait_listening() {
  for (int attempt = 0; attempt < 500; ++attempt) {  // listens within 50 ms; a busy machine is slower
    LinePeer v4;
    LinePeer v6;
    if (v4.connect("127.0.0.1", port_, 200) && v6.connect("::1", port_, 200)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop();
  return false;
}

bool NgircdServer::start(Limits limits) {
  limits_ = limits;
  return spawn("127.0.0.1,::1", {}) && wait_listening();
}

bool NgircdServer::restart() {
  end_process();
  return spawn("127.0.0.1,::1", {}) && wait_listening();
}

bool NgircdServer::start_in(const std::string& listen, const std::vector<std::string>& wrapper) {
  if (!spawn(listen, wrapper)) return false;
  for (int attempt = 0; attempt < 500; ++attempt) {  // no connect from outside the namespace
    if (read_file(log_path()).find("Now listening on") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop();
  return false;
}

void NgircdServer::stop() {
  end_process();
  // The configuration and log go with the server.
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }
}

void NgircdServer::end_process() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
      ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
}
