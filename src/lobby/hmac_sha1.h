#pragma once
#include <cstddef>

#include "lobby/sha1.h"

// HMAC (RFC 2104) over SHA-1; a key longer than one block is hashed first.
void hmac_sha1(const void* key, size_t key_length, const void* message, size_t message_length,
               unsigned char mac[SHA1_DIGEST_BYTES]);
