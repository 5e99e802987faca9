// SChannel, the system's own TLS: nothing to build or ship beside the exe, and the trust
// store is Windows', kept up to date by Windows. SChannel is told to leave the certificate
// alone (manual validation) so that our check (tls_verify_win32.cpp) can add the extra CA
// file's certificates to the system's; that check is never skipped, and nothing is sent
// after the handshake until it has passed.
#define SECURITY_WIN32
#define SCHANNEL_USE_BLACKLISTS
#include <windows.h>
#include <subauth.h>
#include <wincrypt.h>
#include <security.h>
#include <schannel.h>

#include <cstring>
#include <string>

#include "platform/text_copy.h"
#include "platform/tls_stream.h"
#include "platform/win32/tls_verify.h"
#include "platform/win32/utf16.h"

namespace {
// More ciphertext than this waiting unread means a broken or hostile server: a TLS record
// is at most about 16 KiB and a certificate chain rarely passes 64 KiB.
constexpr size_t kMaxPending = 1 << 20;
constexpr int kRecvChunk = 16 * 1024;

constexpr ULONG kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;

enum Phase { STARTING, HANDSHAKING, VERIFYING, OPEN, FAILED };
}  // namespace

struct TlsStream {
  net_socket fd = NET_NO_SOCKET;
  std::string host_utf8;
  std::wstring host;
  // An address is no name to send ahead (SNI carries names only; Wine's GnuTLS refuses an
  // IPv6 one outright): SChannel gets none, and the check matches the address itself.
  bool host_is_address = false;
  CredHandle cred{};
  CtxtHandle ctx{};
  bool have_ctx = false;
  HCERTSTORE extra_cas = nullptr;  // the PEM file's certificates, or null
  TlsVerifyJob* verify = nullptr;  // the certificate check while VERIFYING
  SecPkgContext_StreamSizes sizes{};
  Phase phase = STARTING;
  bool peer_done = false;   // the server closed its side (close_notify or end of stream)
  bool renegotiating = false;   // records go to InitializeSecurityContext until it is done
  ULONG flags = kContextFlags;  // gains USE_SUPPLIED_CREDS once a client certificate is asked
  std::string in;           // ciphertext received, not yet taken by SChannel
  std::string out;          // ciphertext waiting for the socket
  std::string plain;        // decrypted bytes not yet handed out
};

namespace {

void set_error(char* error, size_t size, const char* text) { text_copy(error, size, text); }

// The usual SSPI failures in words; others take the system's text. The number follows so
// a report can be looked up, never alone.
const char* sspi_meaning(SECURITY_STATUS s) {
  switch (s) {
    case SEC_E_ALGORITHM_MISMATCH: return "no TLS version or cipher in common with the server";
    case SEC_E_ILLEGAL_MESSAGE: return "the server sent a message TLS does not allow (or refused ours)";
    case SEC_E_INVALID_TOKEN: return "the server's answer is not TLS";
    case SEC_E_MESSAGE_ALTERED: return "a TLS record was altered on the way";
    case SEC_E_DECRYPT_FAILURE: return "a TLS record could not be decrypted";
    case SEC_E_ENCRYPT_FAILURE: return "a TLS record could not be encrypted";
    case SEC_E_CERT_UNKNOWN: return "the server's certificate could not be read";
    case SEC_E_CERT_EXPIRED: return "the server's certificate has expired";
    case SEC_E_UNTRUSTED_ROOT: return "the server's certificate comes from an untrusted root";
    case SEC_E_WRONG_PRINCIPAL: return "the server's certificate is for another name";
    case SEC_E_INTERNAL_ERROR: return "internal error of the TLS provider";
    case SEC_E_INSUFFICIENT_MEMORY: return "not enough memory";
    case SEC_E_INVALID_HANDLE: return "invalid TLS session";
    case SEC_E_UNSUPPORTED_FUNCTION: return "the TLS provider does not support this";
    case SEC_E_UNKNOWN_CREDENTIALS: return "the TLS settings were not accepted";
    case SEC_E_NO_CREDENTIALS: return "no TLS credentials";
    case SEC_E_SECPKG_NOT_FOUND: return "the TLS provider (SChannel) is missing";
    case SEC_E_TARGET_UNKNOWN: return "unknown server name";
    case SEC_E_CONTEXT_EXPIRED: return "the TLS session has ended";
    case SEC_E_BUFFER_TOO_SMALL: return "a TLS buffer was too small";
    case SEC_E_OUT_OF_SEQUENCE: return "a TLS record arrived out of order";
    default: return nullptr;
  }
}

void set_sspi_error(char* error, size_t size, const char* what, SECURITY_STATUS s) {
  tls_error_with_code(error, size, what, sspi_meaning(s), static_cast<DWORD>(s));
}

// TLS 1.2 and newer. SCH_CREDENTIALS (Windows 10 1809 on) is the form that also allows
// TLS 1.3; older systems refuse it and take the older SCHANNEL_CRED. (Wine takes the new
// form but not its protocol list; its GnuTLS offers nothing older than TLS 1.2 anyway.)
SECURITY_STATUS acquire_credentials(CredHandle* cred) {
  const DWORD flags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
  TimeStamp expiry;
  TLS_PARAMETERS params{};
  params.grbitDisabledProtocols = ~static_cast<DWORD>(SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT);
  SCH_CREDENTIALS modern{};
  modern.dwVersion = SCH_CREDENTIALS_VERSION;
  modern.dwFlags = flags;
  modern.cTlsParameters = 1;
  modern.pTlsParameters = &params;
  SECURITY_STATUS s = AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND,
                                                nullptr, &modern, nullptr, nullptr, cred, &expiry);
  if (s == SEC_E_OK) return s;
  SCHANNEL_CRED older{};
  older.dwVersion = SCHANNEL_CRED_VERSION;
  older.dwFlags = flags;
  older.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
  return AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr,
                                   &older, nullptr, nullptr, cred, &expiry);
}

// Sends what waits in out as far as the socket takes it: false when the socket failed.
bool flush_out(TlsStream* tls) {
  while (!tls->out.empty()) {
    int would_block = 0;
    int sent = net_send(tls->fd, tls->out.data(), static_cast<int>(tls->out.size()), &would_block);
    if (sent < 0) return would_block != 0;
    if (sent == 0) return true;
    tls->out.erase(0, static_cast<size_t>(sent));
  }
  return true;
}

// Takes what the socket holds now into in: 1 something came, 0 nothing waits, -1 the
// server closed the stream or the socket failed.
int pull_in(TlsStream* tls) {
  char chunk[kRecvChunk];
  int got_any = 0;
  for (int round = 0; round < 8 && tls->in.size() < kMaxPending; ++round) {
    int would_block = 0;
    int got = net_recv(tls->fd, chunk, sizeof chunk, &would_block);
    if (got > 0) {
      tls->in.append(chunk, static_cast<size_t>(got));
      got_any = 1;
      continue;
    }
    if (got < 0 && would_block) return got_any;
    return got_any ? 1 : -1;
  }
  return got_any;
}

void append_token(TlsStream* tls, SecBuffer* token) {
  if (token->pvBuffer && token->cbBuffer > 0) {
    tls->out.append(static_cast<const char*>(token->pvBuffer), token->cbBuffer);
  }
  if (token->pvBuffer) FreeContextBuffer(token->pvBuffer);
  token->pvBuffer = nullptr;
}

// Keeps only the bytes SChannel left unread (its EXTRA buffer counts them from the end).
void keep_extra(TlsStream* tls, const SecBuffer* buffers, int count) {
  for (int i = 0; i < count; ++i) {
    if (buffers[i].BufferType == SECBUFFER_EXTRA && buffers[i].cbBuffer > 0 &&
        buffers[i].cbBuffer <= tls->in.size()) {
      tls->in.erase(0, tls->in.size() - buffers[i].cbBuffer);
      return;
    }
  }
  tls->in.clear();
}

// One call of InitializeSecurityContext over what in holds; without input on the first
// call and for the closing alert.
SECURITY_STATUS step_context(TlsStream* tls, bool with_input = true) {
  SecBuffer in_buffers[2];
  in_buffers[0] = {static_cast<unsigned long>(tls->in.size()), SECBUFFER_TOKEN, tls->in.empty() ? nullptr : &tls->in[0]};
  in_buffers[1] = {0, SECBUFFER_EMPTY, nullptr};
  SecBufferDesc in_desc = {SECBUFFER_VERSION, 2, in_buffers};
  SecBuffer out_buffers[1] = {{0, SECBUFFER_TOKEN, nullptr}};
  SecBufferDesc out_desc = {SECBUFFER_VERSION, 1, out_buffers};
  ULONG got_flags = 0;
  TimeStamp expiry;
  bool first = !tls->have_ctx;
  wchar_t* target = tls->host_is_address ? nullptr : const_cast<wchar_t*>(tls->host.c_str());
  SECURITY_STATUS s = InitializeSecurityContextW(
      &tls->cred, first ? nullptr : &tls->ctx, target, tls->flags, 0, 0,
      first || !with_input ? nullptr : &in_desc, 0, first ? &tls->ctx : nullptr, &out_desc, &got_flags, &expiry);
  if (first && (s == SEC_E_OK || s == SEC_I_CONTINUE_NEEDED)) tls->have_ctx = true;
  if (s == SEC_E_OK || s == SEC_I_CONTINUE_NEEDED || FAILED(s)) append_token(tls, &out_buffers[0]);
  if (out_buffers[0].pvBuffer) FreeContextBuffer(out_buffers[0].pvBuffer);
  if (s == SEC_E_INCOMPLETE_MESSAGE) return s;  // in stays whole until more arrives
  // A request for a client certificate leaves the input unread: it is given again.
  if (!first && with_input && (s == SEC_E_OK || s == SEC_I_CONTINUE_NEEDED)) {
    keep_extra(tls, in_buffers, 2);
  }
  return s;
}

// SChannel hands post-handshake messages (TLS 1.3 tickets, key updates) back from
// DecryptMessage as a renegotiation: they go through InitializeSecurityContext until it
// is satisfied, and only then does decrypting go on. False when the session failed.
bool step_renegotiation(TlsStream* tls) {
  for (int round = 0; round < 8 && tls->renegotiating && !tls->in.empty(); ++round) {
    SECURITY_STATUS s = step_context(tls);
    if (s == SEC_E_INCOMPLETE_MESSAGE) return true;
    if (s == SEC_E_OK) tls->renegotiating = false;
    else if (s != SEC_I_CONTINUE_NEEDED) return false;
  }
  return true;
}

// Decrypts every whole record in `in` into plain: false when the session failed.
bool decrypt_records(TlsStream* tls) {
  for (;;) {
    if (!step_renegotiation(tls)) return false;
    if (tls->renegotiating || tls->in.empty() || tls->peer_done) return true;
    SecBuffer buffers[4];
    buffers[0] = {static_cast<unsigned long>(tls->in.size()), SECBUFFER_DATA, &tls->in[0]};
    for (int i = 1; i < 4; ++i) buffers[i] = {0, SECBUFFER_EMPTY, nullptr};
    SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
    SECURITY_STATUS s = DecryptMessage(&tls->ctx, &desc, 0, nullptr);
    if (s == SEC_E_INCOMPLETE_MESSAGE) return true;
    if (s != SEC_E_OK && s != SEC_I_RENEGOTIATE && s != SEC_I_CONTEXT_EXPIRED) return false;
    for (SecBuffer& b : buffers) {
      if (b.BufferType == SECBUFFER_DATA && b.cbBuffer > 0) {
        tls->plain.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
      }
    }
    keep_extra(tls, buffers, 4);
    if (s == SEC_I_CONTEXT_EXPIRED) tls->peer_done = true;
    if (s == SEC_I_RENEGOTIATE) tls->renegotiating = true;
  }
}

int fail(TlsStream* tls, char* error, size_t error_size, const char* text) {
  tls->phase = FAILED;
  set_error(error, error_size, text);
  return -1;
}

// The handshake is done on SChannel's side: the certificate check starts off the frame.
int start_verify(TlsStream* tls, char* error, size_t error_size) {
  PCCERT_CONTEXT cert = nullptr;
  if (QueryContextAttributesW(&tls->ctx, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK || !cert) {
    tls->phase = FAILED;
    tls_certificate_error(error, error_size, static_cast<DWORD>(SEC_E_CERT_UNKNOWN));
    return -1;
  }
  tls->verify = tls_verify_start(cert, tls->extra_cas, tls->host_utf8.c_str());
  CertFreeCertificateContext(cert);
  tls->phase = VERIFYING;
  return 0;
}

// The check's verdict, once it is in: the session opens, or fails naming the problem.
int finish_verify(TlsStream* tls, char* error, size_t error_size) {
  DWORD verdict = 0;
  if (!tls_verify_done(tls->verify, &verdict)) return 0;
  tls_verify_release(tls->verify);
  tls->verify = nullptr;
  if (verdict != 0) {
    tls->phase = FAILED;
    tls->out.clear();  // the handshake's last words go nowhere: this server is refused
    tls_certificate_error(error, error_size, verdict);
    return -1;
  }
  SECURITY_STATUS s = QueryContextAttributesW(&tls->ctx, SECPKG_ATTR_STREAM_SIZES, &tls->sizes);
  if (s != SEC_E_OK) {
    tls->phase = FAILED;
    set_sspi_error(error, error_size, "TLS handshake failed", s);
    return -1;
  }
  tls->phase = OPEN;
  if (!flush_out(tls)) return fail(tls, error, error_size, "the connection failed during the TLS handshake");
  return 1;
}

}  // namespace

TlsStream* tls_stream_open(net_socket fd, const char* host, const char* extra_ca_file, char* error,
                           size_t error_size) {
  TlsStream* tls = new TlsStream;
  tls->fd = fd;
  tls->host_utf8 = host ? host : "";
  tls->host = utf8_to_utf16(tls->host_utf8.c_str());
  unsigned char raw[16];
  tls->host_is_address = tls_host_address(tls->host_utf8.c_str(), raw) > 0;
  if (extra_ca_file && extra_ca_file[0]) {
    tls->extra_cas = tls_load_extra_cas(extra_ca_file, error, error_size);
    if (!tls->extra_cas) {
      delete tls;
      return nullptr;
    }
  }
  SECURITY_STATUS s = acquire_credentials(&tls->cred);
  if (s != SEC_E_OK) {
    set_sspi_error(error, error_size, "TLS setup failed", s);
    if (tls->extra_cas) CertCloseStore(tls->extra_cas, 0);
    delete tls;
    return nullptr;
  }
  return tls;
}

int tls_stream_handshake(TlsStream* tls, char* error, size_t error_size) {
  if (tls->phase == OPEN) return 1;
  if (tls->phase == FAILED) return fail(tls, error, error_size, "the TLS session has already failed");
  if (tls->phase == VERIFYING) return finish_verify(tls, error, error_size);
  if (!flush_out(tls)) return fail(tls, error, error_size, "the connection failed during the TLS handshake");
  if (!tls->out.empty()) return 0;
  if (tls->phase == STARTING) {
    SECURITY_STATUS s = step_context(tls);
    if (s != SEC_I_CONTINUE_NEEDED) {
      tls->phase = FAILED;
      set_sspi_error(error, error_size, "TLS handshake failed", s);
      return -1;
    }
    tls->phase = HANDSHAKING;
    flush_out(tls);
    return 0;
  }
  if (pull_in(tls) < 0) return fail(tls, error, error_size, "the server closed the connection during the TLS handshake");
  if (tls->in.size() >= kMaxPending) return fail(tls, error, error_size, "TLS handshake failed: the server sent too much");
  // Everything already received is worked through now; the next bytes come next frame.
  for (int round = 0; round < 16 && !tls->in.empty(); ++round) {
    SECURITY_STATUS s = step_context(tls);
    if (s == SEC_E_INCOMPLETE_MESSAGE) break;
    if (s == SEC_I_CONTINUE_NEEDED) continue;
    if (s == SEC_I_INCOMPLETE_CREDENTIALS) {
      // The server asks for a client certificate (ngircd always does, optionally): we have
      // none to give, and say so by going on with the credentials we have.
      if (tls->flags & ISC_REQ_USE_SUPPLIED_CREDS) {
        return fail(tls, error, error_size, "TLS handshake failed: the server demands a client certificate");
      }
      tls->flags |= ISC_REQ_USE_SUPPLIED_CREDS;
      continue;
    }
    if (s != SEC_E_OK) {
      flush_out(tls);  // the alert SChannel may have made
      tls->phase = FAILED;
      set_sspi_error(error, error_size, "TLS handshake failed", s);
      return -1;
    }
    if (start_verify(tls, error, error_size) < 0) return -1;
    return finish_verify(tls, error, error_size);
  }
  if (!flush_out(tls)) return fail(tls, error, error_size, "the connection failed during the TLS handshake");
  return 0;
}

int tls_stream_read(TlsStream* tls, char* buf, int n) {
  if (tls->phase != OPEN) return -1;
  // Ciphertext an earlier write left behind goes out as reading goes on.
  if (!flush_out(tls)) tls->phase = FAILED;
  if (tls->plain.empty() && tls->phase == OPEN && !tls->peer_done) {
    int pulled = pull_in(tls);
    if (!decrypt_records(tls)) tls->phase = FAILED;
    if (pulled < 0) tls->peer_done = true;
  }
  if (!tls->plain.empty() && n > 0) {
    size_t take = tls->plain.size() < static_cast<size_t>(n) ? tls->plain.size() : static_cast<size_t>(n);
    std::memcpy(buf, tls->plain.data(), take);
    tls->plain.erase(0, take);
    return static_cast<int>(take);
  }
  if (tls->phase == FAILED || tls->peer_done) return -1;
  return 0;
}

int tls_stream_write(TlsStream* tls, const char* buf, int n) {
  if (tls->phase != OPEN) return -1;
  if (!flush_out(tls)) {
    tls->phase = FAILED;
    return -1;
  }
  if (n <= 0 || !tls->out.empty()) return 0;
  size_t take = static_cast<size_t>(n);
  if (take > tls->sizes.cbMaximumMessage) take = tls->sizes.cbMaximumMessage;
  std::string record(tls->sizes.cbHeader + take + tls->sizes.cbTrailer, '\0');
  std::memcpy(&record[tls->sizes.cbHeader], buf, take);
  SecBuffer buffers[4];
  buffers[0] = {tls->sizes.cbHeader, SECBUFFER_STREAM_HEADER, &record[0]};
  buffers[1] = {static_cast<unsigned long>(take), SECBUFFER_DATA, &record[tls->sizes.cbHeader]};
  buffers[2] = {tls->sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, &record[tls->sizes.cbHeader + take]};
  buffers[3] = {0, SECBUFFER_EMPTY, nullptr};
  SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
  if (EncryptMessage(&tls->ctx, 0, &desc, 0) != SEC_E_OK) {
    tls->phase = FAILED;
    return -1;
  }
  // The trailer may come out shorter than its room; the record is the three parts in a row.
  tls->out.append(record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer);
  tls->out.append(record.data() + tls->sizes.cbHeader + take, buffers[2].cbBuffer);
  if (!flush_out(tls)) {
    tls->phase = FAILED;
    return -1;
  }
  return static_cast<int>(take);
}

void tls_stream_close(TlsStream* tls) {
  if (!tls) return;
  if (tls->phase == OPEN) {
    // close_notify, sent once if the socket takes it now; nothing waits for it.
    DWORD kind = SCHANNEL_SHUTDOWN;
    SecBuffer token = {sizeof kind, SECBUFFER_TOKEN, &kind};
    SecBufferDesc desc = {SECBUFFER_VERSION, 1, &token};
    if (ApplyControlToken(&tls->ctx, &desc) == SEC_E_OK) {
      step_context(tls, false);
      flush_out(tls);
    }
  }
  if (tls->verify) tls_verify_release(tls->verify);
  if (tls->have_ctx) DeleteSecurityContext(&tls->ctx);
  FreeCredentialsHandle(&tls->cred);
  if (tls->extra_cas) CertCloseStore(tls->extra_cas, 0);
  delete tls;
}
