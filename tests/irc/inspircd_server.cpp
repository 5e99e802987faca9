/*
 * Runs a real inspircd process for tests. start makes a fresh folder, picks free ports, writes the
 * configuration and hands over to spawn, which launches the child and probes the client port until
 * it answers. The folder, ports and pid held in the object tie the calls together: halt ends just
 * the process, so restart can spawn again from the same file, while stop also removes the folder.
 * use_tls has to come before start, which decides on the TLS port and the extra configuration, and
 * log_text needs the folder, so it belongs before stop.
 */
#include "irc/inspircd_server.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "irc/server_child.h"
#include "support/launcher_process.h"
#include "support/line_peer.h"

bool InspircdServer::available() { return !find_server_program("inspircd").empty(); }

void InspircdServer::write_config(const std::string& path) const {
  std::ofstream conf(path);
  conf << "<config format=\"xml\">\n"
       << "<server name=\"irc.test.local\" description=\"test\" network=\"TestNet\">\n"
       << "<admin name=\"test\" nick=\"test\" email=\"test@irc.test.local\">\n"
       << "<bind address=\"127.0.0.1\" port=\"" << port_ << "\" type=\"clients\">\n"
       // Nothing is looked up: the resolver it would ask is pointed at loopback.
       << "<dns server=\"127.0.0.1\" timeout=\"1\">\n"
       << "<connect name=\"main\" allow=\"*\" resolvehostnames=\"no\" useident=\"no\" "
       << "localmax=\"1000\" globalmax=\"1000\" maxconnwarn=\"off\" pingfreq=\"600\">\n"
       << "<performance softlimit=\"4000\" clonesonconnect=\"no\">\n"
       << "<limits maxnick=\"9\">\n"
       << "<log method=\"file\" type=\"* -USERINPUT -USEROUTPUT\" level=\"default\" target=\""
       << dir_ << "/ircd.log\">\n"
       << "<module name=\"cap\">\n<module name=\"ircv3\">\n<module name=\"namesx\">\n"
       << "<module name=\"customprefix\">\n"
       << "<customprefix name=\"founder\" letter=\"q\" prefix=\"~\" rank=\"50000\" ranktoset=\"30000\" "
       << "ranktounset=\"30000\">\n"
       << "<customprefix name=\"admin\" letter=\"a\" prefix=\"&amp;\" rank=\"40000\" ranktoset=\"30000\" "
       << "ranktounset=\"30000\">\n";
  if (!tls_cert_.empty()) {
    conf << "<module name=\"ssl_gnutls\">\n"
         << "<sslprofile name=\"test\" provider=\"gnutls\" certfile=\"" << tls_cert_ << "\" keyfile=\""
         << tls_key_ << "\" dhfile=\"" << tls_dh_ << "\" hash=\"sha256\" requestclientcert=\"no\">\n"
         << "<bind address=\"127.0.0.1\" port=\"" << tls_port_ << "\" type=\"clients\" sslprofile=\"test\">\n";
  }
}

bool InspircdServer::start() {
  if (!available()) return false;
  dir_ = make_temp_dir("inspircd");
  port_ = free_tcp_port();
  if (!tls_cert_.empty()) tls_port_ = free_tcp_port();
  write_config(dir_ + "/inspircd.conf");
  return spawn();
}

bool InspircdServer::spawn() {
  // --nofork keeps the server in the process that was spawned, so pid_ stays the one that halt has
  // to kill.
  std::vector<std::string> args = {find_server_program("inspircd"), "--config", dir_ + "/inspircd.conf",
                                   "--nofork", "--nopid"};
  // It refuses to run as root unless told that this is meant (the test machine runs as root).
  if (geteuid() == 0) args.push_back("--runasroot");
  if (!spawn_server_child(args, dir_ + "/output.log", &pid_, dir_)) return false;
  // A spawned child is not listening yet, so the port is probed until a connect succeeds. When the
  // probes are refused at once, 500 rounds of 20 ms make about 10 seconds before giving up.
  for (int attempt = 0; attempt < 500; ++attempt) {
    LinePeer probe;
    if (probe.connect("127.0.0.1", port_, 200)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Debian's InspIRCd 3.15 crashes in its own exit path once the GnuTLS module is loaded
// (after it closed every connection); a kill spares the machine a core dump per test.
void InspircdServer::halt() { end_server_child(&pid_, SIGKILL); }

bool InspircdServer::restart() {
  halt();
  return spawn();
}

std::string InspircdServer::log_text() const {
  return read_file(dir_ + "/output.log") + read_file(dir_ + "/ircd.log");
}

void InspircdServer::stop() {
  // The process goes first, because it writes its log into the folder that is removed next.
  halt();
  remove_server_folder(&dir_);
}
