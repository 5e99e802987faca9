// NAT-PMP answers as they arrive from the gateway. The first byte picks the request the
// answer is read for; a success must carry every field the request asked for.
#include <cstdint>
#include <cstdlib>

#include "net/natpmp_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t opcode = static_cast<uint8_t>(data[0] % 3);
  NatpmpAnswer answer;
  if (!natpmp_parse_answer(data + 1, size - 1, opcode, &answer)) return 0;
  if (answer.opcode != opcode) abort();
  size_t full = opcode == NATPMP_OP_EXTERNAL ? 12 : 16;
  if (answer.result == 0 && size - 1 < full) abort();
  return 0;
}
