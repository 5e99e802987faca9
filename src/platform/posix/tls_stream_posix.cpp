// OpenSSL from the system: the trust store is the distribution's, kept up to date with it.
#include "platform/tls_stream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <arpa/inet.h>

#include <cstdio>

// Owns both OpenSSL handles for the length of the session; the descriptor remains the caller's.
struct TlsStream {
  SSL_CTX* ctx;
  SSL* ssl;
};

namespace {
void set_error(char* error, size_t size, const char* text) {
  if (error && size > 0) std::snprintf(error, size, "%s", text);
}

// Reports the oldest queued error and then empties the thread's queue. SSL_get_error looks at that
// queue too, so an entry left behind could make a later would-block result look fatal.
void set_openssl_error(char* error, size_t size, const char* what) {
  unsigned long code = ERR_get_error();
  char reason[256] = "unknown error";
  if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
  ERR_clear_error();
  if (error && size > 0) std::snprintf(error, size, "%s: %s", what, reason);
}

// The 16 bytes hold either kind of address; the parsed value is thrown away.
bool is_address(const char* host) {
  unsigned char raw[16];
  return inet_pton(AF_INET, host, raw) == 1 || inet_pton(AF_INET6, host, raw) == 1;
}
}  // namespace

TlsStream* tls_stream_open(net_socket fd, const char* host, const char* extra_ca_file, char* error,
                           size_t error_size) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) {
    set_openssl_error(error, error_size, "TLS setup failed");
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // Failing to set the default paths is not fatal: verification stays on, so without another
  // source of roots the handshake fails instead.
  if (SSL_CTX_set_default_verify_paths(ctx) != 1) ERR_clear_error();
  if (extra_ca_file && extra_ca_file[0] && SSL_CTX_load_verify_locations(ctx, extra_ca_file, nullptr) != 1) {
    set_openssl_error(error, error_size, "could not read the extra certificates");
    SSL_CTX_free(ctx);
    return nullptr;
  }
  SSL* ssl = SSL_new(ctx);
  bool named = ssl && SSL_set_fd(ssl, fd) == 1;
  // A numeric host is matched against the certificate's IP entries and sends no server name, since
  // SNI carries only DNS names. A named host needs both calls: one tells the server which
  // certificate to present, the other makes verification compare the name.
  if (named && is_address(host)) {
    named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host) == 1;
  } else if (named) {
    named = SSL_set_tlsext_host_name(ssl, host) == 1 && SSL_set1_host(ssl, host) == 1;
  }
  if (!named) {
    set_openssl_error(error, error_size, "TLS setup failed");
    if (ssl) SSL_free(ssl);
    SSL_CTX_free(ctx);
    return nullptr;
  }
  // A write that would block is tried again with the same bytes, but from wherever the
  // caller's send queue holds them by then.
  SSL_set_mode(ssl, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_set_connect_state(ssl);
  return new TlsStream{ctx, ssl};
}

int tls_stream_handshake(TlsStream* tls, char* error, size_t error_size) {
  int r = SSL_do_handshake(tls->ssl);
  if (r == 1) return 1;
  int code = SSL_get_error(tls->ssl, r);
  if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) return 0;
  // Checked before the general cases, so that a rejected certificate is named rather than reported
  // as a plain handshake error.
  long verify = SSL_get_verify_result(tls->ssl);
  if (verify != X509_V_OK) {
    ERR_clear_error();
    char text[256];
    std::snprintf(text, sizeof text, "certificate not accepted: %s",
                  X509_verify_cert_error_string(verify));
    set_error(error, error_size, text);
    return -1;
  }
  if (code == SSL_ERROR_SYSCALL || code == SSL_ERROR_ZERO_RETURN) {
    ERR_clear_error();
    set_error(error, error_size, "the server closed the connection during the TLS handshake");
    return -1;
  }
  set_openssl_error(error, error_size, "TLS handshake failed");
  return -1;
}

int tls_stream_read(TlsStream* tls, char* buf, int n) {
  int r = SSL_read(tls->ssl, buf, n);
  if (r > 0) return r;
  int code = SSL_get_error(tls->ssl, r);
  // TLS may need to write in order to read, and the reverse, so either code means try again later.
  if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) return 0;
  ERR_clear_error();
  return -1;
}

int tls_stream_write(TlsStream* tls, const char* buf, int n) {
  // OpenSSL leaves a zero-length SSL_write undefined, so it never gets there.
  if (n <= 0) return 0;
  int r = SSL_write(tls->ssl, buf, n);
  if (r > 0) return r;
  int code = SSL_get_error(tls->ssl, r);
  if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) return 0;
  ERR_clear_error();
  return -1;
}

void tls_stream_close(TlsStream* tls) {
  if (!tls) return;
  // Called once, without waiting for the peer's own close_notify. It must come before SSL_free,
  // and any error it queues is dropped so that other sessions on this thread don't see it.
  SSL_shutdown(tls->ssl);
  ERR_clear_error();
  SSL_free(tls->ssl);
  SSL_CTX_free(tls->ctx);
  delete tls;
}
