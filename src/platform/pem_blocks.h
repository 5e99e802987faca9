#pragma once
#include <cstddef>
#include <vector>

// Where the certificates sit in a PEM text: one span per "-----BEGIN CERTIFICATE-----"
// line up to and including its "-----END CERTIFICATE-----" marker, in file order. Other
// blocks (keys, parameters), stray text and a block without its end are passed over.
// Decoding the base64 between the markers is left to the caller's system.
struct PemSpan {
  size_t begin;
  size_t size;
};

std::vector<PemSpan> pem_certificate_blocks(const char* text, size_t size);
