/*
 * Builds the server's certificate chain, judges it and hands the verdict from a worker to the
 * session by polling. tls_load_extra_cas turns a PEM file into a memory store, which
 * tls_verify_start shares with a detached thread running verify_server. That function takes the
 * chain builder's faults first, then the SSL policy, then the IP entries when the host is an
 * address; the first fault found becomes the verdict. The thread and the job each hold the shared
 * state, so tls_verify_done may be polled until it returns true, and tls_verify_release may come
 * at any point but must be the last call on the job.
 */
#include "platform/win32/tls_verify.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/error_text.h"
#include "platform/files.h"
#include "platform/pem_blocks.h"
#include "platform/socket.h"
#include "platform/text_copy.h"
#include "platform/win32/utf16.h"

namespace {
// In bytes: 1 << 20 is 1,048,576, and a file of exactly that size still passes.
constexpr size_t kMaxCaFile = 1 << 20;
// From wininet.h, which is not otherwise needed: the SSL policy's "unknown CA" check.
constexpr DWORD kIgnoreUnknownCa = 0x00000100;

// Compares the whole encoded certificate, so another certificate with the same subject or key does
// not match. The lengths go first to keep memcmp inside both buffers.
bool same_encoding(PCCERT_CONTEXT a, PCCERT_CONTEXT b) {
  return a->cbCertEncoded == b->cbCertEncoded && std::memcmp(a->pbCertEncoded, b->pbCertEncoded, a->cbCertEncoded) == 0;
}

bool is_extra_ca(HCERTSTORE extra, PCCERT_CONTEXT cert) {
  if (!extra) return false;
  PCCERT_CONTEXT candidate = nullptr;
  // Each call frees the context passed in, so a loop that runs to its end leaves nothing to free.
  // Leaving early does, hence the explicit free before the return.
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
  // The unknown-CA allowance is set here for the SSL checks and again in para.dwFlags for the
  // chain policy; both follow the same argument. A null server name leaves the name unchecked.
  ssl.fdwChecks = allow_unknown_ca ? kIgnoreUnknownCa : 0;
  ssl.pwszServerName = const_cast<wchar_t*>(host);
  CERT_CHAIN_POLICY_PARA para{};
  para.cbSize = sizeof para;
  para.dwFlags = allow_unknown_ca ? CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG : 0;
  para.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  // The call's own result only says whether the policy could be applied. The judgement on the
  // certificate is in dwError, where 0 means no fault.
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &para, &status)) return GetLastError();
  return status.dwError;
}

// The chain builder's own verdict, read before the policy: Wine's SSL policy lets a chain
// that ends short of any root (its issuer unknown) through, so no fault is left to it.
DWORD trust_problem(DWORD status) {
  // Several bits can be set at once and the first test that matches names the problem. An expired
  // certificate under an untrusted root, for example, is reported as expired.
  if (status & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return static_cast<DWORD>(TRUST_E_CERT_SIGNATURE);
  if (status & CERT_TRUST_IS_REVOKED) return static_cast<DWORD>(CERT_E_REVOKED);
  if (status & CERT_TRUST_IS_NOT_TIME_VALID) return static_cast<DWORD>(CERT_E_EXPIRED);
  if (status & CERT_TRUST_IS_UNTRUSTED_ROOT) return static_cast<DWORD>(CERT_E_UNTRUSTEDROOT);
  if (status & (CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_CYCLIC)) return static_cast<DWORD>(CERT_E_CHAINING);
  if (status & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) return static_cast<DWORD>(CERT_E_WRONG_USAGE);
  if (status & CERT_TRUST_INVALID_BASIC_CONSTRAINTS) return static_cast<DWORD>(CERT_E_ROLE);
  if (status & CERT_TRUST_HAS_NOT_SUPPORTED_CRITICAL_EXT) return static_cast<DWORD>(CERT_E_CRITICAL);
  // Status bits not listed above still end as a refusal: this function never returns 0, which the
  // caller would take for acceptance.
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
  // With the alloc flag the decoder allocates the result itself and stores its address in names,
  // which is why a pointer to the pointer is passed and LocalFree is due afterwards.
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData, ext->Value.cbData,
                           CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &names_size)) {
    return false;
  }
  bool found = false;
  for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
    // The length is compared before the bytes: an IPv4 host has size 4, so a 16-byte entry is
    // passed over without reading its data.
    found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == size &&
            std::memcmp(entry.IPAddress.pbData, raw, size) == 0;
  }
  LocalFree(names);
  return found;
}

// The server's certificate against the system's roots plus the extra ones, and the name.
// 0 when accepted, else the reason's code.
DWORD verify_server(PCCERT_CONTEXT cert, HCERTSTORE extra_cas, const std::string& host_utf8) {
  std::wstring host = utf8_to_utf16(host_utf8.c_str());
  // The intermediates the server sent and the extra CAs, seen by the chain builder as one.
  HCERTSTORE more = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
  // The additional store is optional to the chain builder, so without a collection the check goes
  // on with what the system can find by itself.
  if (more) {
    if (cert->hCertStore) CertAddStoreToCollection(more, cert->hCertStore, 0, 0);
    if (extra_cas) CertAddStoreToCollection(more, extra_cas, 0, 0);
  }
  // The usage list takes non-const char pointers, so the OID is kept in a writable array.
  static char server_auth[] = szOID_PKIX_KP_SERVER_AUTH;
  char* usages[] = {server_auth};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  DWORD verdict = 0;
  // Success here means only that a chain was built, possibly a bad one; its faults are in
  // TrustStatus.
  if (!CertGetCertificateChain(nullptr, cert, nullptr, more, &para, 0, nullptr, &chain) || !chain) {
    verdict = static_cast<DWORD>(CERT_E_CHAINING);
  } else {
    // A root from the extra file is as trusted as the system's, and nothing else is
    // relaxed: that root must be the chain's only fault.
    DWORD status = chain->TrustStatus.dwErrorStatus;
    bool extra_root = false;
    // An equality, not a bit test: status 0x20 (untrusted root alone) may be excused, while 0x21
    // (also outside its dates) goes to trust_problem.
    if (status == CERT_TRUST_IS_UNTRUSTED_ROOT && chain->cChain > 0) {
      const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
      // The last element is the top of the chain: with leaf, intermediate and root, cElement is 3
      // and index 2 is compared with the extra file.
      extra_root = simple->cElement > 0 &&
                   is_extra_ca(extra_cas, simple->rgpElement[simple->cElement - 1]->pCertContext);
    }
    if (status != CERT_TRUST_NO_ERROR && !extra_root) {
      verdict = trust_problem(status);
    } else {
      unsigned char raw[16];
      DWORD raw_size = tls_host_address(host_utf8.c_str(), raw);
      // extra_root is passed on because the policy would otherwise refuse the same root that was
      // just accepted.
      verdict = ssl_policy(chain, raw_size ? nullptr : host.c_str(), extra_root);
      if (verdict == 0 && raw_size && !has_ip_entry(cert, raw, raw_size)) {
        verdict = static_cast<DWORD>(CERT_E_CN_NO_MATCH);
      }
    }
    // The root's context looked at above belongs to the chain, so the chain is freed only after
    // the last use.
    CertFreeCertificateChain(chain);
  }
  if (more) CertCloseStore(more, 0);
  return verdict;
}

// What a chain policy's verdict means for the player.
const char* certificate_problem(DWORD code) {
  // The constants are signed HRESULTs and the verdict is a DWORD, hence the casts. Null for an
  // unlisted code makes tls_error_with_code fall back to the system's text.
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

}  // namespace

// raw needs room for 16 bytes whatever the host looks like, and its content counts only up to the
// returned size.
DWORD tls_host_address(const char* host, unsigned char raw[16]) {
  if (net_text_to_raw(ADDR_FAMILY_V4, host, raw) == 1) return 4;
  if (net_text_to_raw(ADDR_FAMILY_V6, host, raw) == 1) return 16;
  return 0;
}

void tls_error_with_code(char* error, size_t size, const char* what, const char* meaning, DWORD code) {
  char text[200];
  if (meaning) {
    text_copy(text, sizeof text, meaning);
  } else {
    error_text(static_cast<int>(code), text, sizeof text);
    if (!text[0]) text_copy(text, sizeof text, "no description known");
  }
  // The code is padded to eight digits, so 5 is shown as 0x00000005. A text too long for the
  // buffer is cut but still terminated.
  if (error && size > 0) std::snprintf(error, size, "%s: %s (0x%08lx)", what, text, static_cast<unsigned long>(code));
}

void tls_certificate_error(char* error, size_t size, DWORD code) {
  tls_error_with_code(error, size, "certificate not accepted", certificate_problem(code), code);
}

HCERTSTORE tls_load_extra_cas(const char* path, char* error, size_t error_size) {
  // Writes the message if there is a buffer for it and returns null, so each failure below is a
  // single return. Anything already opened must be released before calling it.
  auto refuse = [&](const char* why) -> HCERTSTORE {
    if (error && error_size > 0) std::snprintf(error, error_size, "could not read the extra certificates: %s %s", why, path);
    return nullptr;
  };
  std::string text;
  FILE* f = file_open(path, "rb");
  if (!f) return refuse("cannot open");
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() <= kMaxCaFile) text.append(chunk, n);
  std::fclose(f);
  // The read loop stops soon after the limit is passed, so at most one chunk of 4096 bytes beyond
  // it is ever held.
  if (text.size() > kMaxCaFile) return refuse("too large:");
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
  if (!store) return refuse("no certificate store for");
  int added = 0;
  for (const PemSpan& block : pem_certificate_blocks(text.data(), text.size())) {
    DWORD der_size = 0;
    const char* pem = text.data() + block.begin;
    DWORD pem_size = static_cast<DWORD>(block.size);
    // The first call only asks for the decoded size, the second fills the buffer. A block that
    // fails to decode is skipped and the others still count.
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
  // A certificate listed twice raises the count twice, since adding an existing one succeeds; only
  // zero matters here.
  if (added == 0) {
    CertCloseStore(store, 0);
    return refuse("no certificate in");
  }
  // The caller owns the store and closes it; running checks hold references of their own.
  return store;
}

namespace {

// What the worker and the session share; whichever lets go last frees it.
struct VerifyState {
  // Both handles are references taken in tls_verify_start and given back by the destructor, on
  // whichever thread that runs.
  PCCERT_CONTEXT cert;
  HCERTSTORE extra_cas;
  std::string host;
  std::atomic<bool> done{false};
  DWORD verdict = 0;
  ~VerifyState() {
    CertFreeCertificateContext(cert);
    if (extra_cas) CertCloseStore(extra_cas, 0);
  }
};

}  // namespace

struct TlsVerifyJob {
  std::shared_ptr<VerifyState> state;
};

TlsVerifyJob* tls_verify_start(PCCERT_CONTEXT cert, HCERTSTORE extra_cas, const char* host) {
  auto state = std::make_shared<VerifyState>();
  state->cert = CertDuplicateCertificateContext(cert);
  state->extra_cas = extra_cas ? CertDuplicateStore(extra_cas) : nullptr;
  state->host = host ? host : "";
  // Capturing state by value gives the worker its own share, which keeps the certificate and store
  // alive after a release.
  auto work = [state] {
    state->verdict = verify_server(state->cert, state->extra_cas, state->host);
    // Set after the verdict: a reader that sees done as true is then sure to see the finished
    // verdict too.
    state->done.store(true);
  };
  // Without a thread the call blocks for the whole check, and the job it returns is already done.
  try {
    std::thread(work).detach();
  } catch (const std::system_error&) {
    work();  // no thread to be had: check here rather than not at all
  }
  return new TlsVerifyJob{state};
}

bool tls_verify_done(TlsVerifyJob* job, DWORD* verdict) {
  // While the check runs, *verdict is left untouched.
  if (!job->state->done.load()) return false;
  *verdict = job->state->verdict;
  return true;
}

void tls_verify_release(TlsVerifyJob* job) { delete job; }
