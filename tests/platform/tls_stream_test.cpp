// The TLS session over a real socket. TlsStreamServer.* need a TLS server on loopback:
// TALVEX_TEST_TLS_PORT is its port on 127.0.0.1, TALVEX_TEST_TLS_CA a PEM file holding the
// CA that signed its certificate (for 127.0.0.1, ::1 and localhost), and
// TALVEX_TEST_TLS_OTHER_CA, when set, one of a CA that did not; TALVEX_TEST_TLS_EXPIRED_PORT,
// when set, a second such server whose certificate has expired. The Linux end-to-end test
// E2eWindowsTls runs them in the Windows build under Wine against a TLS ngircd; without
// the variables they skip. A bad extra CA file needs no server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/random.h"
#include "platform/socket.h"
#include "platform/tls_stream.h"

namespace {

// Each bounded step waits at most this long for the socket; the steps are counted, never
// timed.
const int kStepWaitMs = 100;
const int kMaxSteps = 300;
const char kNoServer[] =
    "no TLS server named (TALVEX_TEST_TLS_PORT, TALVEX_TEST_TLS_CA); E2eWindowsTls and E2eTlsSession run these "
    "against one";

struct TlsServer {
  int port = 0;
  std::string ca;
  std::string other_ca;  // empty when not given
  int expired_port = 0;  // 0 when not given
};

bool tls_server_from_env(TlsServer* out) {
  const char* port = std::getenv("TALVEX_TEST_TLS_PORT");
  const char* ca = std::getenv("TALVEX_TEST_TLS_CA");
  if (!port || !port[0] || !ca || !ca[0]) return false;
  out->port = std::atoi(port);
  out->ca = ca;
  const char* other = std::getenv("TALVEX_TEST_TLS_OTHER_CA");
  out->other_ca = other ? other : "";
  const char* expired = std::getenv("TALVEX_TEST_TLS_EXPIRED_PORT");
  out->expired_port = expired ? std::atoi(expired) : 0;
  return out->port > 0;
}

// A TCP connection to 127.0.0.1:port, connected; NET_NO_SOCKET on failure.
net_socket connect_loopback(int port) {
  NetAddressList list{};
  if (net_resolve("127.0.0.1", std::to_string(port).c_str(), 4, &list) != 0 || list.count == 0) return NET_NO_SOCKET;
  int err = 0;
  net_socket sock = net_tcp_socket(list.items[0].family, &err);
  if (sock == NET_NO_SOCKET) return sock;
  int r = net_connect_start(sock, &list.items[0], &err);
  if (r == 0) r = net_connect_wait(sock, kMaxSteps * kStepWaitMs, &err);
  if (r != 1) {
    net_close(sock);
    return NET_NO_SOCKET;
  }
  return sock;
}

// A session with the server under the given name; the handshake's outcome and its error.
struct Session {
  net_socket sock = NET_NO_SOCKET;
  TlsStream* tls = nullptr;
  int result = -1;
  char error[300] = "";

  Session(int port, const char* host, const char* ca) {
    sock = connect_loopback(port);
    if (sock == NET_NO_SOCKET) {
      std::snprintf(error, sizeof error, "no TCP connection to 127.0.0.1:%d", port);
      return;
    }
    tls = tls_stream_open(sock, host, ca, error, sizeof error);
    if (!tls) return;
    result = 0;
    for (int step = 0; step < kMaxSteps && result == 0; ++step) {
      result = tls_stream_handshake(tls, error, sizeof error);
      if (result == 0) net_wait_readable(sock, kStepWaitMs);
    }
  }
  ~Session() {
    tls_stream_close(tls);
    net_close(sock);
  }

  bool send_all(const std::string& text) {
    size_t done = 0;
    for (int step = 0; step < kMaxSteps && done < text.size(); ++step) {
      int n = tls_stream_write(tls, text.data() + done, static_cast<int>(text.size() - done));
      if (n < 0) return false;
      done += static_cast<size_t>(n);
    }
    return done == text.size();
  }

  // Reads until needle shows up in what came (or the session ends); everything read.
  std::string read_until(const std::string& needle) {
    std::string got;
    char buf[512];
    for (int step = 0; step < kMaxSteps && got.find(needle) == std::string::npos; ++step) {
      // Writing nothing still pushes out ciphertext a write left behind.
      tls_stream_write(tls, "", 0);
      int n = tls_stream_read(tls, buf, sizeof buf);
      if (n < 0) break;
      if (n == 0) net_wait_readable(sock, kStepWaitMs);
      got.append(buf, static_cast<size_t>(n > 0 ? n : 0));
    }
    return got;
  }
};

// What each system's TLS library calls the problem.
#ifdef _WIN32
const char* const kUntrusted[] = {"untrusted root", "no chain to a trusted root"};
const char* const kWrongName[] = {"host name mismatch"};
const char* const kExpired[] = {"certificate expired"};
#else
const char* const kUntrusted[] = {"self-signed certificate in certificate chain", "unable to get local issuer certificate"};
const char* const kWrongName[] = {"hostname mismatch"};
const char* const kExpired[] = {"certificate has expired"};
#endif

// The handshake failed on the certificate, and the error says which of the reasons it was.
template <size_t N>
void expect_refused(const Session& s, const char* const (&reasons)[N]) {
  EXPECT_EQ(s.result, -1);
  std::string error = s.error;
  EXPECT_NE(error.find("certificate not accepted: "), std::string::npos) << error;
  bool named = false;
  for (const char* reason : reasons) named = named || error.find(reason) != std::string::npos;
  EXPECT_TRUE(named) << error;
}

TEST(TlsStreamServer, TradesIrcLinesWithTheServerWhenItsCaIsTrusted) {
  TlsServer server;
  if (!tls_server_from_env(&server)) GTEST_SKIP() << kNoServer;
  // By address (the certificate's IP entries, v4 and v6) and by name (its DNS entry); the
  // socket goes to 127.0.0.1 whatever the name.
  for (const char* host : {"127.0.0.1", "::1", "localhost"}) {
    SCOPED_TRACE(host);
    Session s(server.port, host, server.ca.c_str());
    ASSERT_EQ(s.result, 1) << s.error;
    ASSERT_TRUE(s.send_all("NICK TlsTest\r\nUSER tls 0 * :TLS test\r\n"));
    std::string got = s.read_until(" 001 TlsTest ");
    EXPECT_NE(got.find(" 001 TlsTest "), std::string::npos) << got;
    // A second exchange on the same session: the server answers a PING with its PONG.
    ASSERT_TRUE(s.send_all("PING :still-here\r\n"));
    got = s.read_until("still-here");
    EXPECT_NE(got.find("PONG"), std::string::npos) << got;
  }
}

TEST(TlsStreamServer, RefusesTheServerWithoutItsCaNamingTheProblem) {
  TlsServer server;
  if (!tls_server_from_env(&server)) GTEST_SKIP() << kNoServer;
  // By name too: there the name matches, so only the chain's own fault can refuse it. An
  // unrelated CA trusted besides the system's changes nothing.
  std::vector<std::string> extra_cas = {""};
  if (!server.other_ca.empty()) extra_cas.push_back(server.other_ca);
  for (const char* host : {"127.0.0.1", "localhost"}) {
    for (const std::string& ca : extra_cas) {
      SCOPED_TRACE(std::string(host) + " trusting " + (ca.empty() ? "the system's roots only" : ca));
      Session s(server.port, host, ca.empty() ? nullptr : ca.c_str());
      expect_refused(s, kUntrusted);
    }
  }
}

TEST(TlsStreamServer, RefusesACertificateForAnotherName) {
  TlsServer server;
  if (!tls_server_from_env(&server)) GTEST_SKIP() << kNoServer;
  // Connected to 127.0.0.1 but asking for a name the certificate does not carry; the name
  // is never looked up.
  Session s(server.port, "irc.wrong-name.test", server.ca.c_str());
  expect_refused(s, kWrongName);
}

TEST(TlsStreamServer, RefusesAnExpiredCertificate) {
  TlsServer server;
  if (!tls_server_from_env(&server)) GTEST_SKIP() << kNoServer;
  if (server.expired_port <= 0) GTEST_SKIP() << "no server with an expired certificate named (TALVEX_TEST_TLS_EXPIRED_PORT)";
  Session s(server.expired_port, "127.0.0.1", server.ca.c_str());
  expect_refused(s, kExpired);
}

// A misspelt or empty CA file is an error at once, never a session that silently trusts
// only the system's roots.
TEST(TlsStream, AnUnreadableOrEmptyExtraCaFileIsRefusedAtOpen) {
  unsigned char r[6];
  ASSERT_TRUE(platform_random_bytes(r, sizeof r));
  char name[40];
  std::snprintf(name, sizeof name, "talvex-ca-%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  std::string missing = (dir / "missing.pem").u8string();
  std::string no_certificate = (dir / "key-only.pem").u8string();
  FILE* f = file_open(no_certificate.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\nnot a certificate\n", f);
  std::fclose(f);
  for (const std::string& path : {missing, no_certificate}) {
    char error[300] = "";
    TlsStream* tls = tls_stream_open(NET_NO_SOCKET, "127.0.0.1", path.c_str(), error, sizeof error);
    EXPECT_EQ(tls, nullptr) << path;
    tls_stream_close(tls);
    EXPECT_NE(std::string(error).find("could not read the extra certificates"), std::string::npos)
        << path << ": " << error;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
