#pragma once
// The server certificate check of the SChannel session (tls_stream_win32.cpp): the
// system's roots plus the extra CA file's, and the host name. The chain is built on a
// worker thread, since Windows may fetch a missing intermediate or root over the network
// and the frame loop must never wait for that.
#include <windows.h>
#include <wincrypt.h>

#include <cstddef>

// The PEM file's certificates in a store of their own; null with *error when the file
// cannot be read or holds no certificate (a misspelt path must not pass unnoticed).
HCERTSTORE tls_load_extra_cas(const char* path, char* error, size_t error_size);

struct TlsVerifyJob;

// Starts checking cert (the server's, with the intermediates it sent in its store) for
// host; the job keeps its own references to cert and extra_cas (which may be null).
TlsVerifyJob* tls_verify_start(PCCERT_CONTEXT cert, HCERTSTORE extra_cas, const char* host);
// True once the check ended; *verdict is then 0 (accepted) or the reason's code.
bool tls_verify_done(TlsVerifyJob* job, DWORD* verdict);
// Drops the job; a check still running finishes on its own and frees itself.
void tls_verify_release(TlsVerifyJob* job);

// The host as an address (4 or 16 bytes into raw, and that count); 0 for a name.
DWORD tls_host_address(const char* host, unsigned char raw[16]);

// "<what>: <meaning> (0x...)": the number is there to be looked up, never alone; without
// a meaning of our own, the system's text for the code.
void tls_error_with_code(char* error, size_t size, const char* what, const char* meaning, DWORD code);

// "certificate not accepted: <the problem> (0x...)" for a verdict.
void tls_certificate_error(char* error, size_t size, DWORD verdict);
