// The NAT-PMP datagrams: requests byte for byte as RFC 6886 lays them out, and which
// answers are taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/natpmp_wire.h"

namespace {

// Keeps the low eight bits of each number, so the lists below stay within 0 to 255.
std::vector<unsigned char> bytes(std::initializer_list<int> list) {
  std::vector<unsigned char> out;
  for (int b : list) out.push_back(static_cast<unsigned char>(b));
  return out;
}

TEST(NatpmpWire, RequestsAreTheFixedSizeDatagramsOfTheProtocol) {
  unsigned char external[NATPMP_EXTERNAL_REQUEST_SIZE];
  natpmp_external_request(external);
  // Version 0 and opcode 0 are the whole request for the external address.
  EXPECT_EQ(std::vector<unsigned char>(external, external + 2), bytes({0, 0}));

  unsigned char map[NATPMP_MAP_REQUEST_SIZE];
  // After version and opcode come two reserved zero bytes, the internal port, the external port
  // and a four-byte lifetime, all big-endian: 23513 is 0x5bd9 and 3600 is 0x0e10.
  natpmp_map_request(map, NATPMP_OP_MAP_UDP, 23513, 23513, 3600);
  EXPECT_EQ(std::vector<unsigned char>(map, map + 12),
            bytes({0, 1, 0, 0, 0x5b, 0xd9, 0x5b, 0xd9, 0, 0, 0x0e, 0x10}));
  // A removal still names the internal port, 23514 or 0x5bda, while the external port and the
  // lifetime are both 0.
  natpmp_map_request(map, NATPMP_OP_MAP_TCP, 23514, 0, 0);  // removal
  EXPECT_EQ(std::vector<unsigned char>(map, map + 12),
            bytes({0, 2, 0, 0, 0x5b, 0xda, 0, 0, 0, 0, 0, 0}));
}

TEST(NatpmpWire, AnswersAreTakenOnlyWhenTheyAnswerTheRequest) {
  // opcode is that of the request sent. A matching answer carries it plus 128, so a UDP mapping
  // request with opcode 1 expects 129 and rejects 130.
  struct Case {
    const char* what;
    std::vector<unsigned char> data;
    uint8_t opcode;
    bool taken;
    int result;
  };
  // A refusal is complete with its 8-byte header, but a success must also carry its payload: 12
  // bytes in all for the external address, 16 for a mapping.
  const std::vector<Case> cases = {
      {"external address", bytes({0, 128, 0, 0, 0, 0, 1, 0, 11, 88, 0, 1}), NATPMP_OP_EXTERNAL, true, 0},
      {"mapping", bytes({0, 129, 0, 0, 0, 0, 0, 9, 0x5b, 0xd9, 0x5b, 0xd9, 0, 0, 0x0e, 0x10}),
       NATPMP_OP_MAP_UDP, true, 0},
      {"refusal with the header alone", bytes({0, 130, 0, 2, 0, 0, 0, 9}), NATPMP_OP_MAP_TCP, true,
       NATPMP_RESULT_NOT_AUTHORIZED},
      {"success cut short", bytes({0, 129, 0, 0, 0, 0, 0, 9, 0x5b, 0xd9}), NATPMP_OP_MAP_UDP, false, 0},
      {"external success without address", bytes({0, 128, 0, 0, 0, 0, 1, 0}), NATPMP_OP_EXTERNAL, false, 0},
      {"answer to another request", bytes({0, 130, 0, 0, 0, 0, 0, 9, 0x5b, 0xd9, 0x5b, 0xd9, 0, 0, 0x0e, 0x10}),
       NATPMP_OP_MAP_UDP, false, 0},
      {"a request, not an answer", bytes({0, 1, 0, 0, 0x5b, 0xd9, 0x5b, 0xd9, 0, 0, 0x0e, 0x10}),
       NATPMP_OP_MAP_UDP, false, 0},
      {"other version", bytes({1, 128, 0, 0, 0, 0, 1, 0, 11, 88, 0, 1}), NATPMP_OP_EXTERNAL, false, 0},
      {"empty", bytes({}), NATPMP_OP_EXTERNAL, false, 0},
      {"header cut short", bytes({0, 128, 0, 0, 0, 0, 1}), NATPMP_OP_EXTERNAL, false, 0},
  };
  for (const Case& c : cases) {
    NatpmpAnswer a;
    // The empty case may pass a null pointer with size 0, so the length has to be checked before
    // any byte is read.
    EXPECT_EQ(natpmp_parse_answer(c.data.data(), c.data.size(), c.opcode, &a), c.taken) << c.what;
    // For rejected rows the result column is just a placeholder and is not compared.
    if (c.taken) {
      EXPECT_EQ(a.result, c.result) << c.what;
    }
  }

  NatpmpAnswer a;
  auto ext = bytes({0, 128, 0, 0, 0, 0, 1, 0, 11, 88, 0, 1});
  ASSERT_TRUE(natpmp_parse_answer(ext.data(), ext.size(), NATPMP_OP_EXTERNAL, &a));
  // The epoch is the big-endian bytes 0, 0, 1, 0, hence 256.
  EXPECT_EQ(a.epoch, 256u);
  EXPECT_EQ(std::vector<unsigned char>(a.external_address, a.external_address + 4), bytes({11, 88, 0, 1}));
  // The ports differ here, unlike in the table above, so swapping internal and external would
  // show.
  auto map = bytes({0, 129, 0, 0, 0, 0, 0, 9, 0x5b, 0xd9, 0x5b, 0xda, 0, 0, 0x0e, 0x10});
  ASSERT_TRUE(natpmp_parse_answer(map.data(), map.size(), NATPMP_OP_MAP_UDP, &a));
  EXPECT_EQ(a.internal_port, 23513);
  EXPECT_EQ(a.external_port, 23514);
  EXPECT_EQ(a.lifetime_s, 3600u);
}

}  // namespace
