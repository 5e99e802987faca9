#pragma once
#include <cstddef>
#include <cstdint>

// SHA-1 as published in FIPS 180-4. Used only for the lobby's password challenge (HMAC),
// where it is what peers compute; not for anything that needs collision resistance.
struct Sha1Context {
  uint32_t state[5];
  uint64_t total_bytes;
  unsigned char block[64];
  size_t block_used;
};

constexpr size_t SHA1_DIGEST_BYTES = 20;
constexpr size_t SHA1_BLOCK_BYTES = 64;

void sha1_init(Sha1Context* ctx);
void sha1_update(Sha1Context* ctx, const void* data, size_t length);
void sha1_final(Sha1Context* ctx, unsigned char digest[SHA1_DIGEST_BYTES]);

// One-shot digest of a buffer.
void sha1_digest(const void* data, size_t length, unsigned char digest[SHA1_DIGEST_BYTES]);
