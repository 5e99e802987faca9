#pragma once
#include <cstddef>
#include <cstdint>

// The NAT-PMP datagrams (RFC 6886): fixed-size requests to the gateway's port 5351 and
// the answers to them, in network byte order.

constexpr int NATPMP_PORT = 5351;
constexpr size_t NATPMP_EXTERNAL_REQUEST_SIZE = 2;
constexpr size_t NATPMP_MAP_REQUEST_SIZE = 12;

// Opcodes of the requests; an answer carries the opcode plus 128.
constexpr uint8_t NATPMP_OP_EXTERNAL = 0;
constexpr uint8_t NATPMP_OP_MAP_UDP = 1;
constexpr uint8_t NATPMP_OP_MAP_TCP = 2;

// Result codes of an answer (0 is success).
constexpr int NATPMP_RESULT_UNSUPPORTED_VERSION = 1;
constexpr int NATPMP_RESULT_NOT_AUTHORIZED = 2;
constexpr int NATPMP_RESULT_NETWORK_FAILURE = 3;
constexpr int NATPMP_RESULT_OUT_OF_RESOURCES = 4;
constexpr int NATPMP_RESULT_UNSUPPORTED_OPCODE = 5;

void natpmp_external_request(unsigned char out[NATPMP_EXTERNAL_REQUEST_SIZE]);

// A mapping of internal_port to the suggested external port for lifetime seconds; a
// lifetime of 0 with external port 0 removes the mapping.
void natpmp_map_request(unsigned char out[NATPMP_MAP_REQUEST_SIZE], uint8_t opcode,
                        uint16_t internal_port, uint16_t external_port, uint32_t lifetime_s);

struct NatpmpAnswer {
  uint8_t opcode;      // the request's opcode (the 128 removed)
  uint16_t result;     // 0 on success
  uint32_t epoch;      // seconds since the gateway's mapping table started
  unsigned char external_address[4];  // external-address answers
  uint16_t internal_port;             // mapping answers
  uint16_t external_port;
  uint32_t lifetime_s;
};

// Reads one datagram as the answer to a request of the opcode: false when it is not one
// (wrong version or opcode, too short). An answer with a failure result is still an answer;
// its address and port fields are zero when the datagram was cut short.
bool natpmp_parse_answer(const unsigned char* data, size_t size, uint8_t expected_opcode,
                         NatpmpAnswer* out);
