// IRC over TLS against a real ngircd and a real InspIRCd (its GnuTLS module) with a
// certificate from a CA made by the test: trusted
// through TALVEX_IRC_CA it connects; without it the log names the certificate problem and
// nothing is sent in plain text.
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "irc/public_irc_server.h"
#include "irc/test_ca.h"
#include "platform/clock.h"

// Connects the session to a TLS port whose certificate comes from a CA made for the test. SetUp
// leaves that CA untrusted; a test that wants it trusted sets TALVEX_IRC_CA before irc_connect.
// Whenever the handshake fails, the socket must be closed and no registration line sent, so an
// unverified server learns neither nick nor user name.
class E2eIrcTls : public IrcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  TestCa ca;
  PublicIrcServer server{GetParam()};

  void SetUp() override {
    IrcTest::SetUp();
    if (!server.available() || !TestCa::available()) {
      GTEST_SKIP() << "needs " << server.kind << " and openssl (packages " << server.package() << ", openssl)";
    }
    ASSERT_TRUE(ca.make()) << "openssl could not make the test CA";
    // Set before start(), so that the server comes up with its TLS port.
    server.use_tls(ca.cert_file(), ca.key_file(), ca.dir() + "/dh.pem");
    ASSERT_TRUE(server.start()) << server.kind << " did not start";
    set_irc_server("127.0.0.1", server.tls_port());
    g_settings.irc_tls = 1;
  }

  void TearDown() override {
    // The environment belongs to the whole process: left set, it would make the CA variable
    // visible to later tests, including the one that expects a refusal.
    unsetenv("TALVEX_IRC_CA");
    IrcTest::TearDown();
  }
};

TEST_P(E2eIrcTls, ConnectsWithTheTestCaTrusted) {
  setenv("TALVEX_IRC_CA", ca.ca_file().c_str(), 1);
  irc_connect();
  ASSERT_TRUE(pump_irc_until(
      [] { return g_irc.lobby_joined[0] && g_irc.lobby_joined[1] && g_irc.lobby_joined[2]; }, 10000))
      << irc_log_text();
  EXPECT_TRUE(irc_log_has("-- TLS up, certificate of 127.0.0.1 verified --"));
  PeerLines bob;
  // Bob uses the plain port of the same server, so his line shows that text crosses to the TLS
  // side.
  ASSERT_TRUE(irc_peer_join(&bob, "127.0.0.1", server.port(), "Bob", "#TalvexLauncher"));
  ASSERT_TRUE(bob.send("PRIVMSG #TalvexLauncher :over plain, read over TLS"));
  EXPECT_TRUE(pump_irc_until([] { return irc_log_has("<Bob> over plain, read over TLS"); }));
}

TEST_P(E2eIrcTls, RefusesAServerItCannotVerify) {
  g_app.screen = IRC_LOBBY;
  irc_connect();
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("!! TLS with 127.0.0.1 failed"); }, 10000)) << irc_log_text();
  // Both wordings are OpenSSL's: the first when the server sends the CA's certificate along, the
  // second when it sends only its own.
  EXPECT_TRUE(irc_log_has("!! TLS with 127.0.0.1 failed: certificate not accepted: "
                          "self-signed certificate in certificate chain") ||
              irc_log_has("!! TLS with 127.0.0.1 failed: certificate not accepted: "
                          "unable to get local issuer certificate"))
      << irc_log_text();
  EXPECT_EQ(g_irc.socket, NET_NO_SOCKET);
  EXPECT_STREQ(g_status_line, "IRC: TLS failed, not connected (see the IRC log)");
  EXPECT_FALSE(irc_log_has("sent CAP+NICK+USER"));
}

TEST_P(E2eIrcTls, PlainPortIsNotMistakenForTls) {
  // Replaces the TLS port from SetUp while irc_tls stays on. The CA is trusted here, so the
  // failure can't be blamed on the certificate.
  set_irc_server("127.0.0.1", server.port());
  setenv("TALVEX_IRC_CA", ca.ca_file().c_str(), 1);
  irc_connect();
  // The plain server waits for a line that never comes: the handshake's own deadline ends it.
  pump_irc_until([] { return irc_log_has("!! TLS"); }, 300);
  // Passes the handshake's deadline on the fake clock; the pump before it has let the attempt get
  // under way.
  clock_advance_fake(6001);
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("!! TLS"); }, 10000)) << irc_log_text();
  EXPECT_EQ(g_irc.state, IRC_OFFLINE);
  EXPECT_EQ(g_irc.socket, NET_NO_SOCKET);
  EXPECT_FALSE(irc_log_has("sent CAP+NICK+USER"));
}

INSTANTIATE_TEST_SUITE_P(PublicServers, E2eIrcTls, ::testing::Values("ngircd", "inspircd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return public_server_name(info.param);
                         });
