#pragma once
#include <cstddef>

#include "platform/socket.h"

// A TLS client session over a connected, non-blocking TCP socket. The server's certificate
// is verified against the system's trust store (plus the PEM file extra_ca_file, when
// given) and against the host name (or address) it was asked for; there is no way to turn
// verification off. Every call returns at once: the handshake is stepped each frame.
struct TlsStream;

// Starts a session; null with *error set when it could not even begin.
TlsStream* tls_stream_open(net_socket fd, const char* host, const char* extra_ca_file, char* error,
                           size_t error_size);
// One step of the handshake: 1 done, 0 still going, -1 failed (*error says why, naming the
// certificate problem when verification failed).
int tls_stream_handshake(TlsStream* tls, char* error, size_t error_size);
// >0 bytes read, 0 when nothing is waiting, -1 when the server closed or the session failed.
int tls_stream_read(TlsStream* tls, char* buf, int n);
// Bytes taken (0 when the socket takes nothing now), -1 on a failed session.
int tls_stream_write(TlsStream* tls, const char* buf, int n);
// Ends the session (a close_notify when possible) and frees it; the socket stays open.
void tls_stream_close(TlsStream* tls);
