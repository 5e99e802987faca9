// The TLS session of each build against a real ngircd serving TLS with a certificate from a
// CA made by the test: the session tests TlsStreamServer.* (tests/platform) run in a child
// test binary told the server's port and the CA file. In the Windows build under Wine
// that is SChannel with crypt32's checks; in the Linux build OpenSSL. Each must trade IRC
// lines with the CA trusted, and refuse the server without it, under another name and with
// an expired certificate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "irc/ngircd_server.h"
#include "irc/test_ca.h"
#include "support/launcher_process.h"
#include "support/private_network.h"
#include "support/windows_build.h"

namespace {

// Wine starts slowly on a loaded machine; this bounds the wait for the run's end.
const int kRunMs = 120000;
const char* const kSessionTests[] = {
    "TlsStreamServer.TradesIrcLinesWithTheServerWhenItsCaIsTrusted",
    "TlsStreamServer.RefusesTheServerWithoutItsCaNamingTheProblem",
    "TlsStreamServer.RefusesACertificateForAnotherName",
    "TlsStreamServer.RefusesAnExpiredCertificate",
};

// The server sends its certificate with the CA's, so a refused chain ends in a root that is
// there but not trusted. That CA is trusted through a bundle in which it comes last, after
// another CA's certificate and a key block, as CA files often are; the other CA alone must
// not do.
struct TlsFixtures {
  TestCa ca;
  TestCa other;
  NgircdServer ngircd;
  NgircdServer expired;  // the same server name and CA, with an expired certificate
  std::string bundle() const { return ca.dir() + "/bundle.pem"; }
  std::string chain() const { return ca.dir() + "/chain.pem"; }
  bool start() {
    if (!ca.make() || !ca.make_expired() || !other.make()) return false;
    std::ofstream(bundle()) << read_file(other.ca_file()) << read_file(other.key_file()) << read_file(ca.ca_file());
    std::ofstream(chain()) << read_file(ca.cert_file()) << read_file(ca.ca_file());
    ngircd.use_tls(chain(), ca.key_file(), ca.dir() + "/dh.pem");
    expired.use_tls(ca.expired_cert_file(), ca.key_file(), ca.dir() + "/dh.pem");
    return ngircd.start() && expired.start();
  }
  // The session tests' variables, with paths as the tested build sees them.
  std::vector<std::string> env(std::string (*path)(const std::string&)) const {
    return {"TALVEX_TEST_TLS_PORT=" + std::to_string(ngircd.tls_port()), "TALVEX_TEST_TLS_CA=" + path(bundle()),
            "TALVEX_TEST_TLS_OTHER_CA=" + path(other.ca_file()),
            "TALVEX_TEST_TLS_EXPIRED_PORT=" + std::to_string(expired.tls_port())};
  }
};

std::string as_is(const std::string& path) { return path; }

// Runs the session tests in p (already started) to their end and checks each passed.
void expect_session_tests_pass(LauncherProcess* p) {
  ASSERT_TRUE(p->wait_stdout(" ran. (", kRunMs)) << p->stdout_text() << p->stderr_text();
  EXPECT_EQ(p->stop(0, kRunMs), 0) << p->stdout_text();
  std::string out = p->stdout_text();
  for (const char* name : kSessionTests) {
    EXPECT_NE(out.find(std::string("[       OK ] ") + name), std::string::npos) << name << "\n" << out;
  }
  EXPECT_EQ(out.find("[  SKIPPED ]"), std::string::npos) << out;
}

std::vector<std::string> session_args() { return {"--gtest_filter=TlsStreamServer.*"}; }

TEST(E2eWindowsTls, SChannelSessionVerifiesTheServerAndTradesIrcLines) {
  PrivateNetwork net;  // Wine's sockets and the server on a loopback of this test's own
  std::string why;
  if (!windows_build_ready(&why)) GTEST_SKIP() << why;
  if (!std::filesystem::exists(windows_test_binary())) {
    GTEST_SKIP() << "no Windows unit tests to run (" << windows_test_binary() << " is missing)";
  }
  if (!NgircdServer::available() || !TestCa::available()) GTEST_SKIP() << "needs ngircd and openssl";
  wait_wine_server();  // a server started elsewhere would hold the sockets in its network
  TlsFixtures fx;
  ASSERT_TRUE(fx.start()) << "the test CA or ngircd could not be made";
  LauncherProcess p;
  ASSERT_TRUE(start_windows_program(&p, "talvex_tests.exe", session_args(), fx.env(windows_path)));
  expect_session_tests_pass(&p);
  wait_wine_server();
}

TEST(E2eTlsSession, OpenSslSessionVerifiesTheServerAndTradesIrcLines) {
  if (!NgircdServer::available() || !TestCa::available()) GTEST_SKIP() << "needs ngircd and openssl";
  TlsFixtures fx;
  ASSERT_TRUE(fx.start()) << "the test CA or ngircd could not be made";
  LauncherProcess p;
  p.set_program(std::filesystem::read_symlink("/proc/self/exe").string());
  ASSERT_TRUE(p.start(session_args(), fx.env(as_is)));
  expect_session_tests_pass(&p);
}

}  // namespace
