/*
 * Computes a keyed SHA-1 code in two passes: the first hashes the key block xored with 0x36 and
 * then the message, the second hashes the key block xored with 0x5c and then the first digest.
 */
#include "lobby/hmac_sha1.h"

#include <cstring>

void hmac_sha1(const void* key, size_t key_length, const void* message, size_t message_length,
               unsigned char mac[SHA1_DIGEST_BYTES]) {
  // Starts as zeros, so a short key, or the digest of a long one, is padded to a full block.
  unsigned char block_key[SHA1_BLOCK_BYTES] = {0};
  if (key_length > SHA1_BLOCK_BYTES) {
    sha1_digest(key, key_length, block_key);
  } else if (key_length > 0) {
    std::memcpy(block_key, key, key_length);
  }

  unsigned char pad[SHA1_BLOCK_BYTES];
  for (size_t i = 0; i < SHA1_BLOCK_BYTES; ++i) pad[i] = block_key[i] ^ 0x36;
  unsigned char inner[SHA1_DIGEST_BYTES];
  Sha1Context ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, pad, sizeof(pad));
  sha1_update(&ctx, message, message_length);
  sha1_final(&ctx, inner);

  for (size_t i = 0; i < SHA1_BLOCK_BYTES; ++i) pad[i] = block_key[i] ^ 0x5c;
  sha1_init(&ctx);
  sha1_update(&ctx, pad, sizeof(pad));
  sha1_update(&ctx, inner, sizeof(inner));
  sha1_final(&ctx, mac);

  // The padded key is the password in disguise; leave no copy on the stack.
  volatile unsigned char* wipe = block_key;
  for (size_t i = 0; i < sizeof(block_key); ++i) wipe[i] = 0;
}
