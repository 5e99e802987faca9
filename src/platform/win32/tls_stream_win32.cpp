// The Windows build has no TLS session yet (SChannel is the one to use here): the switch
// refuses to connect with a clear reason rather than falling back to plain text.
#include "platform/text_copy.h"
#include "platform/tls_stream.h"

TlsStream* tls_stream_open(net_socket, const char*, const char*, char* error, size_t error_size) {
  text_copy(error, error_size, "TLS is not available in the Windows build yet; turn TLS off to connect");
  return nullptr;
}

int tls_stream_handshake(TlsStream*, char* error, size_t error_size) {
  text_copy(error, error_size, "no TLS session");
  return -1;
}

int tls_stream_read(TlsStream*, char*, int) { return -1; }

int tls_stream_write(TlsStream*, const char*, int) { return -1; }

void tls_stream_close(TlsStream*) {}
