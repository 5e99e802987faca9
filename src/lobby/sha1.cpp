/*
 * Computes SHA-1 digests over data fed in pieces or over one buffer. sha1_init must come first;
 * sha1_update gathers input in the context's 64-byte block and runs sha1_compress whenever it
 * fills, and sha1_final adds the padding and writes the digest. Words are read and written
 * big-endian byte by byte, so the result does not depend on the host's byte order.
 */
#include "lobby/sha1.h"

#include <cstring>

namespace {

// n must stay within 1 to 31: with 0 the right shift would be by 32, which is undefined for a
// 32-bit value.
uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t load_be32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void store_be32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

void sha1_compress(uint32_t state[5], const unsigned char block[64]) {
  uint32_t w[80];
  for (int t = 0; t < 16; ++t) w[t] = load_be32(block + 4 * t);
  for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    uint32_t temp = rotl(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = temp;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

void sha1_init(Sha1Context* ctx) {
  ctx->state[0] = 0x67452301u;
  ctx->state[1] = 0xEFCDAB89u;
  ctx->state[2] = 0x98BADCFEu;
  ctx->state[3] = 0x10325476u;
  ctx->state[4] = 0xC3D2E1F0u;
  ctx->total_bytes = 0;
  ctx->block_used = 0;
}

void sha1_update(Sha1Context* ctx, const void* data, size_t length) {
  const unsigned char* in = static_cast<const unsigned char*>(data);
  ctx->total_bytes += length;
  while (length > 0) {
    // block_used is below 64 here, so take is at least 1 and the loop ends. With 60 bytes held and
    // 10 given, 4 complete a block and 6 start the next.
    size_t take = SHA1_BLOCK_BYTES - ctx->block_used;
    if (take > length) take = length;
    std::memcpy(ctx->block + ctx->block_used, in, take);
    ctx->block_used += take;
    in += take;
    length -= take;
    if (ctx->block_used == SHA1_BLOCK_BYTES) {
      sha1_compress(ctx->state, ctx->block);
      ctx->block_used = 0;
    }
  }
}

void sha1_final(Sha1Context* ctx, unsigned char digest[SHA1_DIGEST_BYTES]) {
  uint64_t bit_length = ctx->total_bytes * 8;
  ctx->block[ctx->block_used++] = 0x80;
  // The last 8 bytes belong to the bit length. A 55-byte message and its marker fill 56 and still
  // fit; 56 bytes make 57, so this block is zero-filled and compressed, and the length goes into
  // another.
  if (ctx->block_used > SHA1_BLOCK_BYTES - 8) {
    std::memset(ctx->block + ctx->block_used, 0, SHA1_BLOCK_BYTES - ctx->block_used);
    sha1_compress(ctx->state, ctx->block);
    ctx->block_used = 0;
  }
  std::memset(ctx->block + ctx->block_used, 0, SHA1_BLOCK_BYTES - 8 - ctx->block_used);
  store_be32(ctx->block + 56, static_cast<uint32_t>(bit_length >> 32));
  store_be32(ctx->block + 60, static_cast<uint32_t>(bit_length));
  sha1_compress(ctx->state, ctx->block);
  for (int i = 0; i < 5; ++i) store_be32(digest + 4 * i, ctx->state[i]);
  // The context is wiped, so it needs sha1_init before another message.
  std::memset(ctx, 0, sizeof(*ctx));
}

void sha1_digest(const void* data, size_t length, unsigned char digest[SHA1_DIGEST_BYTES]) {
  Sha1Context ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, data, length);
  sha1_final(&ctx, digest);
}
