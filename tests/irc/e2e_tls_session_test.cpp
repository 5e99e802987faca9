// The TLS session of each build against a real ngircd serving TLS with a certificate from a
// CA made by the test: the session tests TlsStreamServer.* (tests/platform) run in a child
// test binary told the server's port and the CA file. In the Windows build under Wine
// that is SChannel with crypt32's checks; in the Linux build OpenSSL. Each must trade IRC
// lines with the CA trusted, and refuse the server without it and under another name.
#include <gtest/gtest.h>

#include <filesystem>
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
};

struct TlsFixtures {
  TestCa ca;
  NgircdServer ngircd;
  bool start() {
    if (!ca.make()) return false;
    ngircd.use_tls(ca.cert_file(), ca.key_file(), ca.dir() + "/dh.pem");
    return ngircd.start();
  }
};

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
  ASSERT_TRUE(start_windows_program(&p, "talvex_tests.exe", session_args(),
                                    {"TALVEX_TEST_TLS_PORT=" + std::to_string(fx.ngircd.tls_port()),
                                     "TALVEX_TEST_TLS_CA=" + windows_path(fx.ca.ca_file())}));
  expect_session_tests_pass(&p);
  wait_wine_server();
}

TEST(E2eTlsSession, OpenSslSessionVerifiesTheServerAndTradesIrcLines) {
  if (!NgircdServer::available() || !TestCa::available()) GTEST_SKIP() << "needs ngircd and openssl";
  TlsFixtures fx;
  ASSERT_TRUE(fx.start()) << "the test CA or ngircd could not be made";
  LauncherProcess p;
  p.set_program(std::filesystem::read_symlink("/proc/self/exe").string());
  ASSERT_TRUE(p.start(session_args(), {"TALVEX_TEST_TLS_PORT=" + std::to_string(fx.ngircd.tls_port()),
                                       "TALVEX_TEST_TLS_CA=" + fx.ca.ca_file()}));
  expect_session_tests_pass(&p);
}

}  // namespace
