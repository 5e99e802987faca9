/*
 * Creates short-lived certificates for TLS tests by running the openssl program step by step in a
 * temporary folder. The files on disk carry the state from one step to the next: the authority's
 * key signs the server's request, and the same request can later be signed again as an expired
 * certificate. The folder is deleted with the object.
 */
#include "irc/test_ca.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/launcher_process.h"

extern char** environ;

namespace {
bool run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit code, so it counts as a failure too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

TestCa::~TestCa() {
  if (dir_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

bool TestCa::available() { return access("/usr/bin/openssl", X_OK) == 0; }

bool TestCa::make() {
  dir_ = make_temp_dir("testca");
  const std::string d = dir_ + "/";
  {
    // The enclosing block closes the stream, so the extension file is complete before openssl
    // reads it.
    std::ofstream ext(d + "san.ext");
    ext << "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n";
  }
  // Each command needs files from the ones before it, and && stops at the first failure. -nodes
  // leaves the keys without a passphrase, so nothing waits for input.
  return run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
              "/CN=Talvex Test CA", "-keyout", d + "ca.key", "-out", d + "ca.pem"}) &&
         run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
              d + "server.key", "-out", d + "server.csr"}) &&
         run({"openssl", "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
              "-CAcreateserial", "-days", "2", "-extfile", d + "san.ext", "-out", d + "server.pem"}) &&
         run({"openssl", "dhparam", "-dsaparam", "-out", d + "dh.pem", "2048"});
}

// Signs the existing server.csr again, which is why server.key also fits the expired certificate.
// server.pem stays as it was.
bool TestCa::make_expired() {
  const std::string d = dir_ + "/";
  // Valid until a day before it became valid: expired from the start.
  return run({"openssl", "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
              "-CAcreateserial", "-days", "-1", "-extfile", d + "san.ext", "-out", d + "expired.pem"});
}
