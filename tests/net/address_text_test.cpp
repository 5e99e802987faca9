/*
 * Checks the functions that read, classify and convert addresses in text form, from a player's
 * IPv4 to an endpoint pasted by the user. They keep no state that the tests must reset, so most
 * tests are tables of inputs with the expected result, and the failing input is printed with the
 * check. Several functions accept text that is no address at all, such as an empty string or a
 * placeholder, and the tables fix what they answer then.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/address_text.h"

// Brackets are removed only as a pair around the whole text; a lone one stays. The function edits
// its argument in place, so each case is copied into a buffer first.
TEST(AddressText, StripBrackets) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"[::1]", "::1"}, {"[::1", "[::1"}, {"]", "]"}, {"[]", ""},
               {"[", "["},       {"", ""},         {"x[y]", "x[y]"}};
  for (const auto& c : cases) {
    char text[32];
    std::strcpy(text, c.in);
    strip_brackets(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

TEST(AddressText, TextTests) {
  EXPECT_FALSE(looks_like_ipv6("host:23513"));
  EXPECT_TRUE(looks_like_ipv6("fe80::1"));
  EXPECT_FALSE(looks_like_ipv6(""));
  EXPECT_TRUE(is_mapped_ipv4_text("::ffff:10.0.0.1"));
  EXPECT_FALSE(is_mapped_ipv4_text("::ffff:a00:1"));
  EXPECT_FALSE(is_mapped_ipv4_text("::ffff:"));

  for (const char* bad : {"?.?.?.?", "0.0.0.0", "-", "", "10.0.0", "256.1.1.1", "10.0.0.1:80",
                          "::1", " 10.0.0.1"}) {
    EXPECT_FALSE(is_valid_ipv4(bad)) << bad;
  }
  EXPECT_TRUE(is_valid_ipv4("10.0.0.1"));

  for (const char* bad : {"::1", "::", "::ffff:10.0.0.1", "-", "", "[2001:db8::1]", "10.0.0.1"}) {
    EXPECT_FALSE(is_usable_ipv6(bad)) << bad;
  }
  // A zone after the percent sign is allowed here, while brackets are not.
  EXPECT_TRUE(is_usable_ipv6("fe80::1%12"));
  EXPECT_TRUE(is_usable_ipv6("2001:db8::1"));
}

// Connections are counted per source: one IPv4 address, or one IPv6 /64.
TEST(AddressText, SamePeerSource) {
  // A /64 is the first four groups: 2001:db8:1:2 matches whatever follows, and 2001:db8:1:3 is
  // another source. An IPv4 address in IPv6 form equals its plain form, and leading zeros make no
  // difference.
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"203.0.113.7", "203.0.113.7", true},
      {"203.0.113.7", "203.0.113.8", false},
      {"::ffff:203.0.113.7", "203.0.113.7", true},
      {"2001:db8:1:2::5", "2001:db8:1:2:ffff:1:2:3", true},
      {"2001:db8:1:2::5", "2001:0db8:0001:0002::9", true},
      {"2001:db8:1:2::5", "2001:db8:1:3::5", false},
      {"2001:db8:1:2::5", "2002:db8:1:2::5", false},
      {"::1", "::1", true},
      {"2001:db8::1", "203.0.113.7", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(same_peer_source(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(AddressText, ConversionsRoundTrip) {
  unsigned char raw[16];
  char text[65];
  EXPECT_EQ(text_to_addr(ADDR_FAMILY_V4, "192.168.1.20", raw), 1);
  EXPECT_STREQ(addr_to_text(ADDR_FAMILY_V4, raw, text, sizeof(text)), "192.168.1.20");
  EXPECT_EQ(text_to_addr(ADDR_FAMILY_V6, "2001:0db8:0:0::5", raw), 1);
  EXPECT_STREQ(addr_to_text(ADDR_FAMILY_V6, raw, text, sizeof(text)), "2001:db8::5");
  EXPECT_EQ(text_to_addr(ADDR_FAMILY_V4, "2001:db8::5", raw), 0);
  EXPECT_EQ(text_to_addr(ADDR_FAMILY_V6, "10.0.0.1", raw), 0);
  // An unknown family gives -1, which sets it apart from the 0 for text that does not parse.
  EXPECT_EQ(text_to_addr(7, "10.0.0.1", raw), -1);
  EXPECT_EQ(addr_to_text(7, raw, text, sizeof(text)), nullptr);
  // Four bytes cannot hold the text, so the result is a null pointer and not a shortened address.
  char small[4];
  EXPECT_EQ(addr_to_text(ADDR_FAMILY_V6, raw, small, sizeof(small)), nullptr);
  // Text past 127 characters is not looked at.
  std::string long_text = "10.0.0.1" + std::string(200, ' ');
  EXPECT_EQ(text_to_addr(ADDR_FAMILY_V4, long_text.c_str(), raw), 0);
}

TEST(AddressText, Ipv6Kinds) {
  const char* teredo = "Teredo 2001:0 - tunnel IPv6, often blocked";
  const char* global = "global IPv6 - good for internet if firewall allows";
  const char* six_to_four = "6to4 2002 - tunnel IPv6, often unreliable";
  const char* ula = "ULA fc/fd - private IPv6, not public internet";
  const char* link_local = "link-local fe80:: - only local LAN, not internet";
  const char* unknown = "unknown IPv6 type";
  // The second group separates Teredo (2001:0) from other 2001 addresses. Link-local covers fe80
  // to febf, so febf::1 belongs to it and fec0::1 does not. The global flag is also true for both
  // tunnel kinds, so it says more than the kind text that begins with global.
  const struct {
    const char* text;
    const char* kind;
    bool global;
    bool link_local;
  } cases[] = {
      {"2001:0:4136:e378::", teredo, true, false},
      {"2001:db8::1", global, true, false},
      {"2001:1::1", global, true, false},
      {"2002:c000:204::1", six_to_four, true, false},
      {"3fff::1", global, true, false},
      {"fd00::1", ula, false, false},
      {"fc00::1", ula, false, false},
      {"fe80::1", link_local, false, true},
      {"febf::1", link_local, false, true},
      {"fe80::1%eth0", link_local, false, true},
      {"fec0::1", unknown, false, false},
      {"::1", unknown, false, false},
      {"ff02::1", unknown, false, false},
      {"not an address", "invalid", false, false},
      {"", "invalid", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ipv6_kind_text(c.text), c.kind) << c.text;
    EXPECT_EQ(is_global_ipv6(c.text), c.global) << c.text;
    EXPECT_EQ(is_link_local_ipv6(c.text), c.link_local) << c.text;
  }
}

TEST(AddressText, PrivateIpv4) {
  // The 172 block runs from 172.16 to 172.31, and both ends are tested together with their
  // neighbours 172.15 and 172.32. Link-local and loopback addresses count as private too.
  for (const char* yes : {"10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.0.1",
                          "169.254.1.1", "127.0.0.1"}) {
    EXPECT_TRUE(is_private_ipv4(yes)) << yes;
  }
  // Text that is no valid address also gives false, so false does not mean that an address is
  // public.
  for (const char* no : {"172.32.0.1", "172.15.0.1", "192.169.0.1", "8.8.8.8", "?.?.?.?",
                         "0.0.0.0", "-", ""}) {
    EXPECT_FALSE(is_private_ipv4(no)) << no;
  }
}

TEST(AddressText, PublicAddress) {
  for (const char* yes : {"8.8.8.8", "198.51.100.7", "::ffff:8.8.8.8", "2001:db8::7", "2a00::1"}) {
    EXPECT_TRUE(is_public_address(yes)) << yes;
  }
  // An IPv4 address in IPv6 form is judged by the IPv4 part, and host names are not looked up but
  // simply refused.
  for (const char* no : {"10.77.0.1", "192.168.1.4", "127.0.0.1", "::ffff:10.0.0.2", "::1",
                         "fd77::1", "fe80::1", "example.org", "", "self"}) {
    EXPECT_FALSE(is_public_address(no)) << no;
  }
}

// Whether a player's private IPv4 may fail to reach us, by the address the lobby knows him by.
TEST(AddressText, PrivateIpv4UnprovenByLobbyAddress) {
  // Even a private or link-local IPv6 address gives true, because contact over IPv6 says nothing
  // about whether the player's private IPv4 can reach us.
  for (const char* yes : {"198.51.100.7", "::ffff:8.8.8.8", "2001:db8::7", "fd77::1", "fe80::1"}) {
    EXPECT_TRUE(private_ipv4_unproven(yes)) << yes;
  }
  for (const char* no : {"10.77.0.1", "192.168.1.4", "127.0.0.1", "::ffff:10.0.0.2", "", "self",
                         "?"}) {
    EXPECT_FALSE(private_ipv4_unproven(no)) << no;
  }
}

TEST(AddressText, PastedEndpoint) {
  // Only the first line of the paste is read, with the blanks around it dropped. A missing port
  // leaves the port field alone, and a paste with nothing on its first line changes neither field.
  // An unclosed bracket is kept as part of the host.
  const struct {
    const char* pasted;
    const char* host;
    const char* port;
  } cases[] = {
      {"[2001:db8::5]:23514", "2001:db8::5", "23514"},
      {"2001:db8::5", "2001:db8::5", "keep"},
      {" \t10.0.0.7:23514 \r\nrest", "10.0.0.7", "23514"},
      {"10.0.0.7:", "10.0.0.7", "keep"},
      {"  \t ", "old", "keep"},
      {"", "old", "keep"},
      {nullptr, "old", "keep"},
      {"\nignored:1", "old", "keep"},
      {"[::1]", "::1", "keep"},
      {"[::1]:", "::1", "keep"},
      {"[::1]x", "::1", "keep"},
      {"[::1", "[::1", "keep"},
      {":5", "", "5"},
      {"host:1234567890123456789", "host", "123456789012345"},
  };
  for (const auto& c : cases) {
    // These starting values make it visible in the results which fields the parser left untouched.
    char host[96] = "old";
    char port[16] = "keep";
    parse_pasted_endpoint(c.pasted, host, port);
    EXPECT_STREQ(host, c.host) << (c.pasted ? c.pasted : "(null)");
    EXPECT_STREQ(port, c.port) << (c.pasted ? c.pasted : "(null)");
  }
  char host[96];
  char port[16] = "keep";
  std::string long_host(300, 'h');
  parse_pasted_endpoint(long_host.c_str(), host, port);
  // The 300 characters are cut to the 95 that fit in the buffer before the terminator, just as the
  // long port above is cut to 15.
  EXPECT_EQ(std::strlen(host), 95u);
}
