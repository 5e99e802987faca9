// Directly attached networks: whom a host answers, what it claims and what an asker lists.
#include <gtest/gtest.h>

#include <cstring>

#include "lan/lan_networks.h"
#include "net/address_text.h"

namespace {
LanInterface iface(int family, const char* text, int prefix, unsigned index) {
  LanInterface i{};
  i.family = family;
  text_to_addr(family, text, i.address);
  i.prefix_length = prefix;
  i.index = index;
  return i;
}

NetAddress addr(const char* text) {
  NetAddress a{};
  a.family = std::strchr(text, ':') ? ADDR_FAMILY_V6 : ADDR_FAMILY_V4;
  text_to_addr(a.family, text, a.raw);
  return a;
}

const LanInterface kIfs[] = {
    iface(ADDR_FAMILY_V4, "10.77.0.2", 24, 3),
    iface(ADDR_FAMILY_V6, "fe80::2", 64, 3),
    iface(ADDR_FAMILY_V6, "fd77::2", 64, 3),
    iface(ADDR_FAMILY_V4, "192.168.5.9", 30, 4),
    iface(ADDR_FAMILY_V6, "2001:db8:9::9", 48, 4),
};
constexpr int kCount = sizeof kIfs / sizeof kIfs[0];
}  // namespace

TEST(LanNetworks, OnlyAskersOnAnAttachedNetworkAreAnswered) {
  struct Case {
    const char* source;
    bool attached;
  } cases[] = {
      {"10.77.0.200", true},   {"10.77.1.1", false},     {"192.168.5.10", true},
      {"192.168.5.12", false}, {"127.0.0.1", true},      {"8.8.8.8", false},
      {"fe80::99", true},      {"fd77::7", true},        {"fd78::7", false},
      {"2001:db8:9:ff::1", true}, {"2001:db8:a::1", false}, {"::1", true},
      {"::ffff:10.77.0.5", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lan_on_attached_network(kIfs, kCount, addr(c.source)), c.attached) << c.source;
  }
  EXPECT_FALSE(lan_on_attached_network(nullptr, 0, addr("10.77.0.200")));
}

TEST(LanNetworks, HostClaimsTheAddressOnTheAskersNetwork) {
  struct Case {
    const char* asker;
    unsigned scope;
    const char* ipv4;
    const char* ipv6;
  } cases[] = {
      {"10.77.0.9", 0, "10.77.0.2", "fd77::2"},
      {"192.168.5.10", 0, "192.168.5.9", "fd77::2"},
      {"fe80::9", 4, "10.77.0.2", "2001:db8:9::9"},  // the interface it came in by
      {"fe80::9", 3, "10.77.0.2", "fd77::2"},
      {"2001:db8:9::5", 0, "10.77.0.2", "2001:db8:9::9"},
  };
  for (const Case& c : cases) {
    char v4[22];
    char v6[65];
    lan_own_claims(kIfs, kCount, addr(c.asker), c.scope, v4, v6);
    EXPECT_STREQ(v4, c.ipv4) << c.asker;
    EXPECT_STREQ(v6, c.ipv6) << c.asker;
  }
  // A link-local address means nothing without an interface, so it is not claimed and both
  // families read "-".
  const LanInterface only_link_local[] = {iface(ADDR_FAMILY_V6, "fe80::2", 64, 3)};
  char v4[22];
  char v6[65];
  lan_own_claims(only_link_local, 1, addr("fe80::9"), 3, v4, v6);
  EXPECT_STREQ(v4, "-");
  EXPECT_STREQ(v6, "-");
}

TEST(LanNetworks, ClaimsOutsideTheAskersNetworksGiveWayToTheSource) {
  // A claim off the attached networks gives way to a source of the same family, else to "-". A
  // link-local source cannot replace it, so fe80::1 without a usable claim is not listed.
  struct Case {
    const char* source;
    const char* claimed4;
    const char* claimed6;
    bool listed;
    const char* ipv4;
    const char* ipv6;
  } cases[] = {
      {"10.77.0.1", "10.77.0.1", "fd77::1", true, "10.77.0.1", "fd77::1"},
      {"10.77.0.1", "203.0.113.9", "2001:db8:ff::1", true, "10.77.0.1", "-"},
      {"fe80::1", "10.77.0.1", "fd77::1", true, "10.77.0.1", "fd77::1"},
      {"fe80::1", "203.0.113.9", "fe80::1", false, "-", "-"},
      {"fd77::1", "-", "2001:db8:ff::1", true, "-", "fd77::1"},
      {"127.0.0.1", "203.0.113.9", "-", true, "203.0.113.9", "-"},  // a host on this computer
  };
  for (const Case& c : cases) {
    LanRoom room;
    std::strcpy(room.ipv4, c.claimed4);
    std::strcpy(room.ipv6, c.claimed6);
    EXPECT_EQ(lan_check_claims(kIfs, kCount, addr(c.source), &room), c.listed) << c.source;
    // lan_check_claims edits the room in place; after a refusal its texts are not compared.
    if (!c.listed) continue;
    EXPECT_STREQ(room.ipv4, c.ipv4) << c.source;
    EXPECT_STREQ(room.ipv6, c.ipv6) << c.source;
  }
}
