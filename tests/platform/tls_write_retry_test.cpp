// A TLS write that would block is tried again later from wherever the caller's send queue
// then holds the same bytes: the session must take them from the new place. The server is
// OpenSSL in this process over a socket pair, with a certificate from a CA made here.
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "irc/test_ca.h"
#include "platform/tls_stream.h"

namespace {
struct TlsPair {
  int fds[2] = {-1, -1};
  TlsStream* client = nullptr;
  SSL_CTX* server_ctx = nullptr;
  SSL* server = nullptr;

  bool open(const TestCa& ca) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
    int small = 4096;
    for (int fd : fds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    server_ctx = SSL_CTX_new(TLS_server_method());
    if (!server_ctx || SSL_CTX_use_certificate_chain_file(server_ctx, ca.cert_file().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(server_ctx, ca.key_file().c_str(), SSL_FILETYPE_PEM) != 1) {
      return false;
    }
    server = SSL_new(server_ctx);
    SSL_set_fd(server, fds[1]);
    SSL_set_accept_state(server);
    char error[300] = "";
    client = tls_stream_open(fds[0], "127.0.0.1", ca.ca_file().c_str(), error, sizeof error);
    if (!client) return false;
    int client_done = 0;
    int server_done = 0;
    for (int step = 0; step < 1000 && (client_done != 1 || server_done != 1); ++step) {
      if (client_done != 1) client_done = tls_stream_handshake(client, error, sizeof error);
      if (client_done < 0) return false;
      if (server_done != 1) server_done = SSL_do_handshake(server);
    }
    return client_done == 1 && server_done == 1;
  }

  // What the server reads now, until nothing is waiting.
  std::string server_drain() {
    std::string got;
    char buf[4096];
    int n;
    while ((n = SSL_read(server, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    ERR_clear_error();
    return got;
  }

  ~TlsPair() {
    tls_stream_close(client);
    if (server) SSL_free(server);
    if (server_ctx) SSL_CTX_free(server_ctx);
    for (int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
};
}  // namespace

TEST(TlsStream, AWriteThatWouldBlockIsTakenAgainFromAMovedBuffer) {
  if (!TestCa::available()) GTEST_SKIP() << "needs openssl (package openssl)";
  TestCa ca;
  ASSERT_TRUE(ca.make());
  TlsPair pair;
  ASSERT_TRUE(pair.open(ca)) << "no TLS session over the socket pair";

  // The server does not read: writes go out until one would block.
  const std::string line = "PRIVMSG #c :" + std::string(500, 'x') + "\r\n";
  std::string sent;
  std::string held;
  for (int i = 0; i < 1000 && held.empty(); ++i) {
    std::string text = line;
    int n = tls_stream_write(pair.client, text.data(), static_cast<int>(text.size()));
    ASSERT_GE(n, 0);
    if (n == 0) held = text;  // the same bytes, to be handed over again from elsewhere
    sent += text.substr(0, static_cast<size_t>(n));
  }
  ASSERT_FALSE(held.empty()) << "the socket pair never filled";

  std::string received;
  bool taken = false;
  for (int step = 0; step < 1000 && !taken; ++step) {
    std::string moved(held.data(), held.size());  // a new buffer each time
    moved.reserve(moved.size() + 4096 + static_cast<size_t>(step));
    int n = tls_stream_write(pair.client, moved.data(), static_cast<int>(moved.size()));
    ASSERT_GE(n, 0) << "the retry from another buffer failed the session";
    taken = n > 0;
    received += pair.server_drain();
  }
  ASSERT_TRUE(taken);
  sent += held;
  for (int step = 0; step < 100 && received.size() < sent.size(); ++step) {
    tls_stream_write(pair.client, "", 0);
    received += pair.server_drain();
  }
  EXPECT_EQ(received, sent);
}
