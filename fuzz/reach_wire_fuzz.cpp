// The reachability check's outside input: probe and echo datagrams as they arrive on the
// game port, REACHREPORT and REACHMATRIX arguments as they arrive on a lobby link. The
// first byte picks which reader gets the rest. What a reader accepts must come out the
// same through the matching writer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lobby/reach_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* body = reinterpret_cast<const char*>(data + 1);
  size_t len = size - 1;
  std::string line(body, len);  // lobby lines arrive terminated, without inner zero bytes
  line = line.substr(0, line.find('\0'));
  switch (data[0] % 3) {
    case 0: {
      char token[REACH_TOKEN_SIZE];
      ReachDatagramKind kind = reach_datagram_parse(body, len, token);
      if (kind == REACH_DGRAM_NONE) break;
      char again[REACH_DATAGRAM_MAX];
      int n = reach_datagram_format(kind, token, again, sizeof again);
      if (n <= 0 || static_cast<size_t>(n) != len || std::memcmp(again, body, len) != 0) abort();
      break;
    }
    case 1: {
      ReachRow row;
      if (reach_report_parse(line.c_str(), &row) && std::strlen(row.marks) != MAX_PLAYERS) abort();
      break;
    }
    default: {
      ReachRow rows[MAX_PLAYERS];
      if (!reach_matrix_parse(line.c_str(), rows)) break;
      char text[128];
      reach_matrix_format(rows, text, sizeof text);
      ReachRow again[MAX_PLAYERS];
      if (!reach_matrix_parse(text, again) || std::memcmp(rows, again, sizeof rows) != 0) abort();
      break;
    }
  }
  return 0;
}
