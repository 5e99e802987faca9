// SChannel, the system's own TLS: nothing to build or ship beside the exe, and the trust
// store is Windows', kept up to date by Windows. SChannel is told to leave the certificate
// alone (manual validation) so that the check below can add the extra CA file's
// certificates to the system's; the check itself is never skipped.
#define SECURITY_WIN32
#define SCHANNEL_USE_BLACKLISTS
#include <windows.h>
#include <subauth.h>
#include <wincrypt.h>
#include <security.h>
#include <schannel.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/error_text.h"
#include "platform/files.h"
#include "platform/pem_blocks.h"
#include "platform/text_copy.h"
#include "platform/tls_stream.h"
#include "platform/win32/utf16.h"

namespace {
// More ciphertext than this waiting unread means a broken or hostile server: a TLS record
// is at most about 16 KiB and a certificate chain rarely passes 64 KiB.
constexpr size_t kMaxPending = 1 << 20;
constexpr size_t kMaxCaFile = 1 << 20;
constexpr int kRecvChunk = 16 * 1024;
// From wininet.h, which is not otherwise needed: the SSL policy's "unknown CA" check.
constexpr DWORD kIgnoreUnknownCa = 0x00000100;

constexpr ULONG kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;

enum Phase { STARTING, HANDSHAKING, OPEN, FAILED };
}  // namespace

struct TlsStream {
  net_socket fd = NET_NO_SOCKET;
  std::string host_utf8;
  std::wstring host;
  CredHandle cred{};
  CtxtHandle ctx{};
  bool have_ctx = false;
  HCERTSTORE extra_cas = nullptr;  // the PEM file's certificates, or null
  SecPkgContext_StreamSizes sizes{};
  Phase phase = STARTING;
  bool peer_done = false;   // the server closed its side (close_notify or end of stream)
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
  char meaning[200];
  const char* known = sspi_meaning(s);
  if (known) {
    text_copy(meaning, sizeof meaning, known);
  } else {
    error_text(static_cast<int>(s), meaning, sizeof meaning);
    if (!meaning[0]) text_copy(meaning, sizeof meaning, "unknown security error");
  }
  if (error && size > 0) {
    std::snprintf(error, size, "%s: %s (0x%08lx)", what, meaning, static_cast<unsigned long>(s));
  }
}

// What a chain policy's verdict means for the player.
const char* certificate_problem(DWORD code) {
  switch (code) {
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT): return "untrusted root (the issuing CA is not trusted)";
    case static_cast<DWORD>(CERT_E_UNTRUSTEDCA): return "untrusted certificate authority";
    case static_cast<DWORD>(CERT_E_CHAINING): return "no chain to a trusted root (issuer unknown)";
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH): return "host name mismatch (the certificate is for another name)";
    case static_cast<DWORD>(CERT_E_INVALID_NAME): return "host name mismatch (the certificate's names are invalid)";
    case static_cast<DWORD>(CERT_E_EXPIRED): return "certificate expired or not yet valid";
    case static_cast<DWORD>(CERT_E_VALIDITYPERIODNESTING): return "certificate validity outside its issuer's";
    case static_cast<DWORD>(CERT_E_REVOKED):
    case static_cast<DWORD>(CRYPT_E_REVOKED): return "certificate revoked";
    case static_cast<DWORD>(CERT_E_WRONG_USAGE):
    case static_cast<DWORD>(CERT_E_PURPOSE): return "certificate not meant for a TLS server";
    case static_cast<DWORD>(TRUST_E_CERT_SIGNATURE): return "certificate signature invalid";
    case static_cast<DWORD>(CERT_E_UNTRUSTEDTESTROOT): return "untrusted test root";
    case static_cast<DWORD>(CERT_E_MALFORMED): return "malformed certificate";
    case static_cast<DWORD>(CERT_E_CRITICAL): return "certificate has an unknown critical extension";
    case static_cast<DWORD>(CERT_E_PATHLENCONST): return "certificate chain too long for its issuer";
    case static_cast<DWORD>(CERT_E_ROLE): return "a leaf certificate used as an issuer";
    default: return nullptr;
  }
}

void set_certificate_error(char* error, size_t size, DWORD code) {
  char meaning[200];
  const char* known = certificate_problem(code);
  if (known) {
    text_copy(meaning, sizeof meaning, known);
  } else {
    error_text(static_cast<int>(code), meaning, sizeof meaning);
    if (!meaning[0]) text_copy(meaning, sizeof meaning, "unknown certificate problem");
  }
  if (error && size > 0) {
    std::snprintf(error, size, "certificate not accepted: %s (0x%08lx)", meaning, static_cast<unsigned long>(code));
  }
}

// The PEM file's certificates in a store of their own; null with *error when the file
// cannot be read or holds no certificate (a misspelt path must not pass unnoticed).
HCERTSTORE load_extra_cas(const char* path, char* error, size_t error_size) {
  std::string text;
  FILE* f = file_open(path, "rb");
  if (f) {
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() <= kMaxCaFile) text.append(chunk, n);
    std::fclose(f);
  }
  char reason[300];
  if (!f) {
    std::snprintf(reason, sizeof reason, "could not read the extra certificates: cannot open %s", path);
    set_error(error, error_size, reason);
    return nullptr;
  }
  if (text.size() > kMaxCaFile) {
    std::snprintf(reason, sizeof reason, "could not read the extra certificates: %s is too large", path);
    set_error(error, error_size, reason);
    return nullptr;
  }
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
  if (!store) {
    set_error(error, error_size, "could not read the extra certificates: no certificate store");
    return nullptr;
  }
  int added = 0;
  for (const PemSpan& block : pem_certificate_blocks(text.data(), text.size())) {
    DWORD der_size = 0;
    const char* pem = text.data() + block.begin;
    DWORD pem_size = static_cast<DWORD>(block.size);
    if (!CryptStringToBinaryA(pem, pem_size, CRYPT_STRING_BASE64HEADER, nullptr, &der_size, nullptr, nullptr)) {
      continue;
    }
    std::vector<BYTE> der(der_size);
    if (CryptStringToBinaryA(pem, pem_size, CRYPT_STRING_BASE64HEADER, der.data(), &der_size, nullptr, nullptr) &&
        CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), der_size,
                                         CERT_STORE_ADD_USE_EXISTING, nullptr)) {
      ++added;
    }
  }
  if (added == 0) {
    CertCloseStore(store, 0);
    std::snprintf(reason, sizeof reason, "could not read the extra certificates: no certificate in %s", path);
    set_error(error, error_size, reason);
    return nullptr;
  }
  return store;
}

// TLS 1.2 and newer. SCH_CREDENTIALS (Windows 10 1809 on) is the form that also allows
// TLS 1.3; older systems refuse it and take the older SCHANNEL_CRED.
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
  SECURITY_STATUS s = InitializeSecurityContextW(
      &tls->cred, first ? nullptr : &tls->ctx, const_cast<wchar_t*>(tls->host.c_str()), kContextFlags, 0, 0,
      first || !with_input ? nullptr : &in_desc, 0, first ? &tls->ctx : nullptr, &out_desc, &got_flags, &expiry);
  if (first && (s == SEC_E_OK || s == SEC_I_CONTINUE_NEEDED)) tls->have_ctx = true;
  if (s == SEC_E_OK || s == SEC_I_CONTINUE_NEEDED || FAILED(s)) append_token(tls, &out_buffers[0]);
  if (out_buffers[0].pvBuffer) FreeContextBuffer(out_buffers[0].pvBuffer);
  if (s == SEC_E_INCOMPLETE_MESSAGE) return s;  // in stays whole until more arrives
  if (!first && with_input && (s == SEC_E_OK || s == SEC_I_CONTINUE_NEEDED || s == SEC_I_INCOMPLETE_CREDENTIALS)) {
    keep_extra(tls, in_buffers, 2);
  }
  return s;
}

bool same_encoding(PCCERT_CONTEXT a, PCCERT_CONTEXT b) {
  return a->cbCertEncoded == b->cbCertEncoded && std::memcmp(a->pbCertEncoded, b->pbCertEncoded, a->cbCertEncoded) == 0;
}

bool is_extra_ca(HCERTSTORE extra, PCCERT_CONTEXT cert) {
  if (!extra) return false;
  PCCERT_CONTEXT candidate = nullptr;
  while ((candidate = CertEnumCertificatesInStore(extra, candidate)) != nullptr) {
    if (same_encoding(candidate, cert)) {
      CertFreeCertificateContext(candidate);
      return true;
    }
  }
  return false;
}

// The SSL policy (name, dates, usage) over a built chain. host is null for an address,
// which is matched apart (see has_ip_entry).
DWORD ssl_policy(PCCERT_CHAIN_CONTEXT chain, const wchar_t* host, bool allow_unknown_ca) {
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.fdwChecks = allow_unknown_ca ? kIgnoreUnknownCa : 0;
  ssl.pwszServerName = const_cast<wchar_t*>(host);
  CERT_CHAIN_POLICY_PARA para{};
  para.cbSize = sizeof para;
  para.dwFlags = allow_unknown_ca ? CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG : 0;
  para.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &para, &status)) return GetLastError();
  return status.dwError;
}

// The chain builder's own verdict, read before the policy: Wine's SSL policy lets a chain
// that ends short of any root (its issuer unknown) through, so no fault is left to it.
DWORD trust_problem(DWORD status) {
  if (status & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return static_cast<DWORD>(TRUST_E_CERT_SIGNATURE);
  if (status & CERT_TRUST_IS_REVOKED) return static_cast<DWORD>(CERT_E_REVOKED);
  if (status & CERT_TRUST_IS_NOT_TIME_VALID) return static_cast<DWORD>(CERT_E_EXPIRED);
  if (status & CERT_TRUST_IS_UNTRUSTED_ROOT) return static_cast<DWORD>(CERT_E_UNTRUSTEDROOT);
  if (status & (CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_CYCLIC)) return static_cast<DWORD>(CERT_E_CHAINING);
  if (status & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) return static_cast<DWORD>(CERT_E_WRONG_USAGE);
  if (status & CERT_TRUST_INVALID_BASIC_CONSTRAINTS) return static_cast<DWORD>(CERT_E_ROLE);
  if (status & CERT_TRUST_HAS_NOT_SUPPORTED_CRITICAL_EXT) return static_cast<DWORD>(CERT_E_CRITICAL);
  return static_cast<DWORD>(CERT_E_CHAINING);
}

// An address is matched against the certificate's IP entries only, as on the other
// systems; Wine's SSL policy compares names alone and would refuse every address.
bool has_ip_entry(PCCERT_CONTEXT cert, const unsigned char* raw, DWORD size) {
  PCERT_EXTENSION ext = CertFindExtension(szOID_SUBJECT_ALT_NAME2, cert->pCertInfo->cExtension,
                                          cert->pCertInfo->rgExtension);
  if (!ext) return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD names_size = 0;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData, ext->Value.cbData,
                           CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &names_size)) {
    return false;
  }
  bool found = false;
  for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
    found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == size &&
            std::memcmp(entry.IPAddress.pbData, raw, size) == 0;
  }
  LocalFree(names);
  return found;
}

// The server's certificate against the system's roots plus the extra ones, and the name.
// 0 when accepted, else the reason's code.
DWORD verify_server(TlsStream* tls) {
  PCCERT_CONTEXT cert = nullptr;
  if (QueryContextAttributesW(&tls->ctx, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK || !cert) {
    return static_cast<DWORD>(SEC_E_CERT_UNKNOWN);
  }
  // The intermediates the server sent and the extra CAs, seen by the chain builder as one.
  HCERTSTORE more = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
  if (more) {
    if (cert->hCertStore) CertAddStoreToCollection(more, cert->hCertStore, 0, 0);
    if (tls->extra_cas) CertAddStoreToCollection(more, tls->extra_cas, 0, 0);
  }
  static char server_auth[] = szOID_PKIX_KP_SERVER_AUTH;
  char* usages[] = {server_auth};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  DWORD verdict = 0;
  if (!CertGetCertificateChain(nullptr, cert, nullptr, more, &para, 0, nullptr, &chain) || !chain) {
    verdict = static_cast<DWORD>(CERT_E_CHAINING);
  } else {
    // A root from the extra file is as trusted as the system's, and nothing else is
    // relaxed: that root must be the chain's only fault.
    DWORD status = chain->TrustStatus.dwErrorStatus;
    bool extra_root = false;
    if (status == CERT_TRUST_IS_UNTRUSTED_ROOT && chain->cChain > 0) {
      const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
      extra_root = simple->cElement > 0 &&
                   is_extra_ca(tls->extra_cas, simple->rgpElement[simple->cElement - 1]->pCertContext);
    }
    if (status != CERT_TRUST_NO_ERROR && !extra_root) {
      verdict = trust_problem(status);
    } else {
      unsigned char raw[16];
      DWORD raw_size = 0;
      if (net_text_to_raw(ADDR_FAMILY_V4, tls->host_utf8.c_str(), raw) == 1) {
        raw_size = 4;
      } else if (net_text_to_raw(ADDR_FAMILY_V6, tls->host_utf8.c_str(), raw) == 1) {
        raw_size = 16;
      }
      verdict = ssl_policy(chain, raw_size ? nullptr : tls->host.c_str(), extra_root);
      if (verdict == 0 && raw_size && !has_ip_entry(cert, raw, raw_size)) {
        verdict = static_cast<DWORD>(CERT_E_CN_NO_MATCH);
      }
    }
    CertFreeCertificateChain(chain);
  }
  if (more) CertCloseStore(more, 0);
  CertFreeCertificateContext(cert);
  return verdict;
}

// SChannel's post-handshake messages (TLS 1.3 tickets, key updates) come back from
// DecryptMessage as a renegotiation: they go through InitializeSecurityContext again.
bool renegotiate(TlsStream* tls) {
  for (int round = 0; round < 8; ++round) {
    SECURITY_STATUS s = step_context(tls);
    if (s == SEC_E_OK || s == SEC_E_INCOMPLETE_MESSAGE) return true;
    if (s != SEC_I_CONTINUE_NEEDED) return false;
  }
  return true;
}

// Decrypts every whole record in `in` into plain: false when the session failed.
bool decrypt_records(TlsStream* tls) {
  while (!tls->in.empty() && !tls->peer_done) {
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
    if (s == SEC_I_CONTEXT_EXPIRED) {
      tls->peer_done = true;
    } else if (s == SEC_I_RENEGOTIATE && !renegotiate(tls)) {
      return false;
    }
  }
  return true;
}

}  // namespace

TlsStream* tls_stream_open(net_socket fd, const char* host, const char* extra_ca_file, char* error,
                           size_t error_size) {
  TlsStream* tls = new TlsStream;
  tls->fd = fd;
  tls->host_utf8 = host ? host : "";
  tls->host = utf8_to_utf16(tls->host_utf8.c_str());
  if (extra_ca_file && extra_ca_file[0]) {
    tls->extra_cas = load_extra_cas(extra_ca_file, error, error_size);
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
  if (tls->phase != STARTING && tls->phase != HANDSHAKING) {
    set_error(error, error_size, "the TLS session has already failed");
    return -1;
  }
  if (!flush_out(tls)) {
    tls->phase = FAILED;
    set_error(error, error_size, "the connection failed during the TLS handshake");
    return -1;
  }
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
  int pulled = pull_in(tls);
  if (pulled < 0) {
    tls->phase = FAILED;
    set_error(error, error_size, "the server closed the connection during the TLS handshake");
    return -1;
  }
  if (tls->in.size() >= kMaxPending) {
    tls->phase = FAILED;
    set_error(error, error_size, "TLS handshake failed: the server sent too much");
    return -1;
  }
  // Everything already received is worked through now; the next bytes come next frame.
  for (int round = 0; round < 16 && !tls->in.empty(); ++round) {
    SECURITY_STATUS s = step_context(tls);
    if (s == SEC_E_INCOMPLETE_MESSAGE) break;
    if (s == SEC_I_CONTINUE_NEEDED || s == SEC_I_INCOMPLETE_CREDENTIALS) continue;
    if (s != SEC_E_OK) {
      flush_out(tls);  // the alert SChannel may have made
      tls->phase = FAILED;
      set_sspi_error(error, error_size, "TLS handshake failed", s);
      return -1;
    }
    DWORD verdict = verify_server(tls);
    if (verdict != 0) {
      tls->phase = FAILED;
      tls->out.clear();  // the handshake's last words go nowhere: this server is refused
      set_certificate_error(error, error_size, verdict);
      return -1;
    }
    s = QueryContextAttributesW(&tls->ctx, SECPKG_ATTR_STREAM_SIZES, &tls->sizes);
    if (s != SEC_E_OK) {
      tls->phase = FAILED;
      set_sspi_error(error, error_size, "TLS handshake failed", s);
      return -1;
    }
    tls->phase = OPEN;
    if (!flush_out(tls)) {
      tls->phase = FAILED;
      set_error(error, error_size, "the connection failed during the TLS handshake");
      return -1;
    }
    return 1;
  }
  if (!flush_out(tls)) {
    tls->phase = FAILED;
    set_error(error, error_size, "the connection failed during the TLS handshake");
    return -1;
  }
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
  if (tls->have_ctx) DeleteSecurityContext(&tls->ctx);
  FreeCredentialsHandle(&tls->cred);
  if (tls->extra_cas) CertCloseStore(tls->extra_cas, 0);
  delete tls;
}
