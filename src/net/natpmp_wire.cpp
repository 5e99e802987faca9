/*
 * Builds NAT-PMP requests in the caller's buffers and decodes the answers, with no socket and no
 * state of its own. The put and get helpers move numbers byte by byte in network order, so neither
 * the host's byte order nor the buffer's alignment matters. The parser checks the header size,
 * version and opcode before it reads further fields.
 */
#include "net/natpmp_wire.h"

#include <cstring>

namespace {
constexpr uint8_t kVersion = 0;
constexpr uint8_t kAnswerBit = 128;
constexpr size_t kHeaderSize = 8;           // version, opcode, result, epoch
constexpr size_t kExternalAnswerSize = 12;  // header and the address
constexpr size_t kMapAnswerSize = 16;       // header, two ports and the lifetime

void put16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

// High half first: 3600 is 0x0E10 and goes out as 00 00 0E 10.
void put32(unsigned char* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v >> 16));
  put16(p + 2, static_cast<uint16_t>(v));
}

uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t get32(const unsigned char* p) {
  return (static_cast<uint32_t>(get16(p)) << 16) | get16(p + 2);
}
}  // namespace

void natpmp_external_request(unsigned char out[NATPMP_EXTERNAL_REQUEST_SIZE]) {
  out[0] = kVersion;
  out[1] = NATPMP_OP_EXTERNAL;
}

void natpmp_map_request(unsigned char out[NATPMP_MAP_REQUEST_SIZE], uint8_t opcode,
                        uint16_t internal_port, uint16_t external_port, uint32_t lifetime_s) {
  out[0] = kVersion;
  out[1] = opcode;
  put16(out + 2, 0);  // reserved
  put16(out + 4, internal_port);
  put16(out + 6, external_port);
  put32(out + 8, lifetime_s);
}

bool natpmp_parse_answer(const unsigned char* data, size_t size, uint8_t expected_opcode,
                         NatpmpAnswer* out) {
  std::memset(out, 0, sizeof *out);
  if (!data || size < kHeaderSize || data[0] != kVersion) return false;
  // The answer to opcode 1 carries 129; a late answer to opcode 0, which carries 128, is rejected.
  if (data[1] != static_cast<uint8_t>(kAnswerBit + expected_opcode)) return false;
  out->opcode = expected_opcode;
  out->result = get16(data + 2);
  out->epoch = get32(data + 4);
  // A gateway that refuses may answer with the header alone; a success must be complete.
  size_t full = expected_opcode == NATPMP_OP_EXTERNAL ? kExternalAnswerSize : kMapAnswerSize;
  // With only 8 bytes, result 2 is accepted as a refusal, while result 0 is rejected because its
  // payload is absent.
  if (size < full) return out->result != 0;
  if (expected_opcode == NATPMP_OP_EXTERNAL) {
    std::memcpy(out->external_address, data + 8, 4);
  } else {
    out->internal_port = get16(data + 8);
    out->external_port = get16(data + 10);
    out->lifetime_s = get32(data + 12);
  }
  return true;
}
