#pragma once
#include <cstddef>

// Base64 with the standard alphabet and "=" padding (RFC 4648).

// Characters base64_encode writes for n bytes, terminator excluded.
constexpr size_t base64_encoded_length(size_t n) { return (n + 2) / 3 * 4; }

// Encodes n bytes into out and terminates it. Returns the characters written, or -1 (out
// left empty) when out_size cannot hold base64_encoded_length(n) + 1 bytes.
int base64_encode(const unsigned char* bytes, size_t n, char* out, size_t out_size);

// Decodes text of the given length. Line feeds, carriage returns and spaces are skipped; a
// "=" ends the current 4-character group (its left-over bits are dropped) so padded groups
// may follow each other. Returns the bytes decoded, or -1 for a character outside the
// alphabet or output beyond capacity.
int base64_decode(const char* text, size_t length, unsigned char* out, size_t capacity);
