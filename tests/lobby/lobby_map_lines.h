#pragma once
#include <string>

// Map transfer as a scripted peer speaks it: the MAPSTART / MAPCHUNK / MAPEND lines for a
// file (announcing a size that may differ from the bytes sent), and chunk decoding.
std::string map_lines(const std::string& name, const std::string& bytes, size_t announced);
std::string map_chunk_line(const std::string& bytes);
std::string map_chunk_bytes(const std::string& base64_text);
// Deterministic, non-repeating-looking file content.
std::string map_pattern(size_t n);
// The first 8 hex digits of the bytes' SHA-1: what a receiver adds to the name of a map it
// keeps beside a different file of the same name.
std::string map_hash8(const std::string& bytes);
