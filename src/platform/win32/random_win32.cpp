#include <windows.h>
#include <bcrypt.h>

#include "platform/random.h"

bool platform_random_bytes(void* buf, size_t n) {
  unsigned char* out = static_cast<unsigned char*>(buf);
  // The call takes a ULONG count; larger requests go in pieces.
  while (n > 0) {
    ULONG chunk = n > 0x10000000u ? 0x10000000u : static_cast<ULONG>(n);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    out += chunk;
    n -= chunk;
  }
  return true;
}
