/*
 * Runs a real ngircd as a child process of the test. Each start writes the configuration into a
 * temporary folder, launches the program and waits until it is ready, judged by connecting to it
 * or, inside a network namespace, by its log. Folder and ports are chosen on the first start and
 * kept, which lets a restart come back at the same place. Stopping deletes the folder, so a later
 * start chooses new ones.
 */
#include "irc/ngircd_server.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "irc/server_child.h"
#include "support/launcher_process.h"
#include "support/line_peer.h"

bool NgircdServer::available() { return !find_server_program("ngircd").empty(); }

bool NgircdServer::spawn(const std::string& listen, const std::vector<std::string>& wrapper) {
  std::string binary = find_server_program("ngircd");
  if (binary.empty()) return false;
  // An empty dir_ marks a first start. The TLS port is chosen only here, so use_tls has to be
  // called before it.
  if (dir_.empty()) {
    dir_ = make_temp_dir("ngircd");
    port_ = free_tcp_port();
    if (!tls_cert_.empty()) tls_port_ = free_tcp_port();
  }
  std::string conf = dir_ + "/ngircd.conf";
  // The stream is a temporary that closes at the end of the statement, so the text is on file
  // before the TLS part is appended and the server reads it.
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
  // The wrapper's words come first, making ngircd and its options the arguments of the wrapper
  // command. An empty wrapper runs ngircd directly.
  std::vector<std::string> args = wrapper;
  for (const std::string& a : {binary, std::string("--nodaemon"), std::string("--passive"),
                               std::string("--config"), conf}) {
    args.push_back(a);
  }
  return spawn_server_child(args, log_path(), &pid_);
}

std::string NgircdServer::log_path() const { return dir_ + "/ngircd.log"; }

bool NgircdServer::wait_listening() {
  for (int attempt = 0; attempt < 500; ++attempt) {  // listens within 50 ms; a busy machine is slower
    LinePeer v4;
    LinePeer v6;
    // Both address families must accept before the server counts as ready. The pauses alone allow
    // 500 * 20 ms = 10 s.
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
  // Ends only the process, since stop() would also delete the folder and lose the port.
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
  remove_server_folder(&dir_);  // the configuration and log go with the server
}

void NgircdServer::end_process() { end_server_child(&pid_); }
