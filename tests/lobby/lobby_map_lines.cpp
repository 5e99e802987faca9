/*
 * Builds and decodes the text lines of a map transfer for scripted peers, and makes repeatable map
 * contents with the short hash that names them.
 */
#include "lobby/lobby_map_lines.h"

#include <cstdio>
#include <vector>

#include "lobby/base64.h"
#include "lobby/sha1.h"

std::string map_chunk_line(const std::string& bytes) {
  std::vector<char> text(base64_encoded_length(bytes.size()) + 1);
  base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text.data(),
                text.size());
  return "MAPCHUNK " + std::string(text.data());
}

std::string map_chunk_bytes(const std::string& base64_text) {
  std::vector<unsigned char> out(base64_text.size());
  int n = base64_decode(base64_text.data(), base64_text.size(), out.data(), out.size());
  return n > 0 ? std::string(out.begin(), out.begin() + n) : std::string();
}

std::string map_lines(const std::string& name, const std::string& bytes, size_t announced) {
  std::string out = "MAPSTART " + name + " " + std::to_string(announced) + "\n";
  // Each full chunk of 384 bytes becomes 512 base64 characters; 1000 bytes give chunks of 384, 384
  // and 232. Empty content sends no chunk at all.
  for (size_t off = 0; off < bytes.size(); off += 384) out += map_chunk_line(bytes.substr(off, 384)) + "\n";
  return out + "MAPEND\n";
}

std::string map_pattern(size_t n) {
  std::string s(n, '\0');
  // The i / 511 term shifts the sequence as it goes; without it the bytes would repeat every 256.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7919 + i / 511) & 0xFF);
  return s;
}

std::string map_hash8(const std::string& bytes) {
  unsigned char d[SHA1_DIGEST_BYTES];
  sha1_digest(bytes.data(), bytes.size(), d);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", d[0], d[1], d[2], d[3]);
  return hex;
}
