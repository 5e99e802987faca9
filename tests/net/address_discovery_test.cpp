/*
 * Checks how the program learns its own addresses: fetching the public ones over HTTP, detecting
 * the local ones, and choosing the best of several candidates. The services asked come from
 * environment variables, which the tests point at stub servers on loopback or leave empty to turn
 * a lookup off. A lookup is started and then polled until done; its results land in the globals
 * own_ipv4 and own_ipv6 and its messages in chat_log. The fixture therefore clears the log before
 * each test and restores the variables and addresses afterwards. The choice functions at the end
 * work on raw address bytes and need none of this state.
 */
#include "net/address_discovery.h"
#include "platform/sleep.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/message_log.h"
#include "net/address_text.h"
#include "net/http_stub.h"

namespace {

const char* const kServiceVariables[] = {"TALVEX_PUBLIC_IP_V4", "TALVEX_PUBLIC_IP_V6",
                                         "TALVEX_RESOLVER_V4", "TALVEX_RESOLVER_V6"};

// Every outside lookup off unless a test points it at a loopback stub.
struct AddressDiscoveryTest : ::testing::Test {
  void SetUp() override {
    // The variables are set to empty text, not removed: an unset one falls back to the built-in
    // public service, as the settings test below shows for IPv4, and the tests would then reach
    // out to the internet.
    for (const char* v : kServiceVariables) setenv(v, "", 1);
    log_clear(&chat_log);
  }
  void TearDown() override {
    for (const char* v : kServiceVariables) setenv(v, "", 1);
    // This text is the marker for having no IPv4 address, and the lookup words its warning
    // differently when it finds it. For IPv6 the reset value is empty text.
    std::strcpy(own_ipv4, "?.?.?.?");
    own_ipv6[0] = '\0';
  }
  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < chat_log.count; ++i) lines.push_back(chat_log.row(i));
    return lines;
  }
};

// There is no Content-Length, so the body ends where the connection closes. The blank line
// matters, because a reply without it counts as a failed fetch.
std::string reply_with_body(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

std::vector<unsigned char> raw6(const char* text) {
  std::vector<unsigned char> r(16);
  inet_pton(AF_INET6, text, r.data());
  return r;
}

// Returns the index of the chosen address in the given list, or -1 if none is usable. The array
// has room for eight addresses, so a longer list must not be passed.
int choose(std::initializer_list<const char*> texts) {
  unsigned char raw[8][16];
  int n = 0;
  for (const char* t : texts) std::memcpy(raw[n++], raw6(t).data(), 16);
  return choose_local_ipv6(raw, n);
}

}  // namespace

TEST_F(AddressDiscoveryTest, FetchSendsPlainRequestAndTrimsBody) {
  HttpStub stub(reply_with_body("203.0.113.9 \r\n\t\n"));
  char out[64];
  ASSERT_EQ(fetch_public_ip(stub.endpoint().c_str(), ADDR_FAMILY_V4, out, sizeof(out)), 1);
  EXPECT_STREQ(out, "203.0.113.9");
  // HTTP/1.0 with Connection: close has the server end the reply by closing. The Host line carries
  // the address without a port.
  EXPECT_EQ(stub.request(), "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

TEST_F(AddressDiscoveryTest, FetchOverIpv6Loopback) {
  HttpStub stub(reply_with_body("2001:db8::7\n"), /*ipv6=*/true);
  char out[96];
  ASSERT_EQ(fetch_public_ip(stub.endpoint().c_str(), ADDR_FAMILY_V6, out, sizeof(out)), 1);
  EXPECT_STREQ(out, "2001:db8::7");
}

TEST_F(AddressDiscoveryTest, FetchFailuresLeaveEmptyText) {
  // The status line (17 bytes), the header name (7), the padding (2100) and the line ends (4) put
  // the body at offset 2128, past the part of the reply that is kept.
  std::string long_headers = "HTTP/1.0 200 OK\r\nX-Pad: " + std::string(2100, 'p') + "\r\n\r\n1.2.3.4";
  const std::string replies[] = {
      "HTTP/1.0 200 OK\r\n1.2.3.4",               // no blank line after the headers
      reply_with_body(" \r\n"),                   // empty body
      long_headers,                               // body beyond the 2047 bytes kept
      "",                                         // closed without a byte
  };
  for (const std::string& reply : replies) {
    HttpStub stub(reply);
    // The buffer starts with junk to show that a failed fetch clears it, so a caller cannot
    // mistake old text for an answer.
    char out[64] = "junk";
    EXPECT_EQ(fetch_public_ip(stub.endpoint().c_str(), ADDR_FAMILY_V4, out, sizeof(out)), 0) << reply.substr(0, 40);
    EXPECT_STREQ(out, "");
  }
}

// An answer too long for the buffer is cut and still reported as a success: 200 characters become
// 15 and the terminator. The fetch does not judge whether the text is an address; the lookup does
// that afterwards.
TEST_F(AddressDiscoveryTest, FetchCutsAnswerToOutputSize) {
  HttpStub stub(reply_with_body(std::string(200, 'x')));
  char out[16];
  ASSERT_EQ(fetch_public_ip(stub.endpoint().c_str(), ADDR_FAMILY_V4, out, sizeof(out)), 1);
  EXPECT_EQ(std::string(out), std::string(15, 'x'));
}

TEST_F(AddressDiscoveryTest, FetchGivesUpOnSilentServiceAfterReceiveTimeout) {
  // The stub holds the connection far longer than any test may run, so only the fetch's
  // own time-out can end it; returning at all is the point (bench/net_waits_bench
  // measures how long it takes).
  HttpStub stub("", false, /*silent=*/true, /*hold_ms=*/600000);
  char out[64] = "junk";
  EXPECT_EQ(fetch_public_ip(stub.endpoint().c_str(), ADDR_FAMILY_V4, out, sizeof(out)), 0);
  EXPECT_STREQ(out, "");
}

TEST_F(AddressDiscoveryTest, FetchRefusedOrOffFailsWithoutWaiting) {
  int closed_port;
  {
    HttpStub stub("");  // learn a free port, then let it close
    closed_port = stub.port();
    stub.connections();
  }
  char out[64] = "junk";
  std::string refused = "127.0.0.1:" + std::to_string(closed_port);
  EXPECT_EQ(fetch_public_ip(refused.c_str(), ADDR_FAMILY_V4, out, sizeof(out)), 0);
  EXPECT_STREQ(out, "");
  // The refused fetch has just emptied the buffer, so it is filled again to show that a service
  // that is off clears it as well.
  std::strcpy(out, "junk");
  EXPECT_EQ(fetch_public_ip("", ADDR_FAMILY_V4, out, sizeof(out)), 0);
  EXPECT_STREQ(out, "");
}

namespace {
// Starts the fetch and polls it the way the frame loop does until the answers are taken
// (the ceiling is only a hang guard).
void lookup_and_wait() {
  public_address_lookup_start();
  // The poll comes before the sleep, so a finished lookup returns at once. At 1 ms or more per
  // turn the ceiling is at least 30 seconds.
  for (int i = 0; i < 30000 && !public_address_lookup_poll(); ++i) platform_sleep_ms(1);
}
}  // namespace

TEST_F(AddressDiscoveryTest, LookupAdoptsValidAnswers) {
  HttpStub v4(reply_with_body("203.0.113.9\n"));
  HttpStub v6(reply_with_body("2001:db8::7\n"), true);
  setenv("TALVEX_PUBLIC_IP_V4", v4.endpoint().c_str(), 1);
  setenv("TALVEX_PUBLIC_IP_V6", v6.endpoint().c_str(), 1);
  // Both addresses start with local values, so the checks below show that valid answers replace
  // them. The service variables must be set before the lookup starts.
  std::strcpy(own_ipv4, "192.168.1.5");
  std::strcpy(own_ipv6, "fd00::2");
  lookup_and_wait();
  EXPECT_STREQ(own_ipv4, "203.0.113.9");
  EXPECT_STREQ(own_ipv6, "2001:db8::7");
  std::vector<std::string> expected = {"-- fetching public IP from " + v4.endpoint() + " and " +
                                           v6.endpoint() + " --",
                                       "-- public IPv4 detected: 203.0.113.9 --",
                                       "-- public IPv6 detected: 2001:db8::7 --"};
  EXPECT_EQ(log_lines(), expected);
}

// A fetch can succeed and still bring something that is no address of the wanted family. Neither
// the HTML page nor the IPv4 text in the IPv6 answer may overwrite the local addresses, and the
// log says for each family what is kept.
TEST_F(AddressDiscoveryTest, LookupKeepsLocalAddressesOnBadAnswers) {
  HttpStub v4(reply_with_body("<html>rate limited</html>"));
  HttpStub v6(reply_with_body("198.51.100.1"), true);  // the dual-stack endpoint answered over IPv4
  setenv("TALVEX_PUBLIC_IP_V4", v4.endpoint().c_str(), 1);
  setenv("TALVEX_PUBLIC_IP_V6", v6.endpoint().c_str(), 1);
  std::strcpy(own_ipv4, "192.168.1.5");
  std::strcpy(own_ipv6, "fd00::2");
  lookup_and_wait();
  EXPECT_STREQ(own_ipv4, "192.168.1.5");
  EXPECT_STREQ(own_ipv6, "fd00::2");
  std::vector<std::string> expected = {
      "-- fetching public IP from " + v4.endpoint() + " and " + v6.endpoint() + " --",
      "!! could not fetch public IPv4 — using LAN IPv4 192.168.1.5 (online play won't work "
      "across networks!)",
      "-- the public-address service returned non-IPv6 (198.51.100.1), keeping LAN IPv6 --"};
  EXPECT_EQ(log_lines(), expected);
}

// What the lines say follows what exists: the service asked, the LAN address there is.
TEST_F(AddressDiscoveryTest, LookupLinesNameWhatWasAskedAndWhatExists) {
  struct Case {
    bool v4_on, v6_on;
    const char* lan_ipv4;
    std::vector<std::string> lines;  // "@" stands for the service asked
  };
  // Each case turns on exactly one family, so one stub is enough and its endpoint is the only
  // service named. The family that is off adds no line of its own about a failure.
  const Case cases[] = {
      {true, false, "10.1.2.3",
       {"-- fetching public IPv4 from @ (IPv6 lookup off) --",
        "!! could not fetch public IPv4 — using LAN IPv4 10.1.2.3 (online play won't work across "
        "networks!)"}},
      {true, false, "?.?.?.?",
       {"-- fetching public IPv4 from @ (IPv6 lookup off) --",
        "!! could not fetch public IPv4 and there is no LAN IPv4 address — IPv4 players cannot "
        "reach you"}},
      {false, true, "10.1.2.3",
       {"-- fetching public IPv6 from @ (IPv4 lookup off) --",
        "-- the public-address service returned non-IPv6 (nonsense), keeping LAN IPv6 --"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.v4_on ? "v4 " : "") + (c.v6_on ? "v6 " : "") + c.lan_ipv4);
    HttpStub bad(reply_with_body("nonsense"), c.v6_on);
    const std::string e = bad.endpoint();
    setenv("TALVEX_PUBLIC_IP_V4", c.v4_on ? e.c_str() : "", 1);
    setenv("TALVEX_PUBLIC_IP_V6", c.v6_on ? e.c_str() : "", 1);
    std::strcpy(own_ipv4, c.lan_ipv4);
    // SetUp runs once for the whole test, so the log is cleared here for each case, or the lines
    // of the earlier cases would be compared too.
    log_clear(&chat_log);
    lookup_and_wait();
    std::vector<std::string> expected;
    // The loop takes each line by value because replace edits it in place. The placeholder is
    // needed since the stub's endpoint is known only at run time.
    for (std::string line : c.lines) {
      size_t at = line.find('@');
      expected.push_back(at == std::string::npos ? line : line.replace(at, 1, e));
    }
    EXPECT_EQ(log_lines(), expected);
  }
}

TEST_F(AddressDiscoveryTest, LookupWithServicesOffContactsNobody) {
  // No variable points at this stub, so a connection here would mean that the lookup ignored the
  // settings.
  HttpStub bystander(reply_with_body("203.0.113.9"));
  public_address_lookup_start();
  EXPECT_FALSE(public_address_lookup_pending());  // nothing to wait for
  EXPECT_EQ(bystander.connections(), 0);
  // The test never sets this address. It relies on the reset value that TearDown leaves behind.
  EXPECT_STREQ(own_ipv4, "?.?.?.?");
  std::vector<std::string> expected = {
      "-- public address lookup is off (TALVEX_PUBLIC_IP_V4 and _V6 empty) --"};
  EXPECT_EQ(log_lines(), expected);
}

TEST_F(AddressDiscoveryTest, LocalIpv4FromResolverRoute) {
  char out[22];
  detect_local_ipv4(out);  // resolver off: an interface's address, never loopback
  EXPECT_TRUE(std::strcmp(out, "?.?.?.?") == 0 ||
              (is_valid_ipv4(out) && std::strncmp(out, "127.", 4) != 0))
      << out;
  setenv("TALVEX_RESOLVER_V4", "127.0.0.1", 1);
  detect_local_ipv4(out);
  EXPECT_STREQ(out, "127.0.0.1");
  setenv("TALVEX_RESOLVER_V4", "127.0.0.9:5353", 1);
  detect_local_ipv4(out);
  EXPECT_STREQ(out, "127.0.0.1");
}

TEST_F(AddressDiscoveryTest, LocalIpv6IsNeverLoopbackMappedOrZoned) {
  setenv("TALVEX_RESOLVER_V6", "::1", 1);  // the probe towards it yields ::1, which is refused
  // What the function finds depends on the machine's interfaces, so the checks only rule out forms
  // that must not appear: loopback, a zone after a percent sign, and an IPv4 address in IPv6 form.
  char out[65] = "junk";
  detect_local_ipv6(out);
  EXPECT_STRNE(out, "::1");
  EXPECT_EQ(std::strchr(out, '%'), nullptr);
  EXPECT_NE(std::strncmp(out, "::ffff:", 7), 0);
}

TEST(LocalIpv4Choice, FirstUsableThenLinkLocal) {
  // Copies the list into the rows of four bytes that the function takes and returns the index it
  // picks. It has room for eight addresses.
  auto pick = [](std::vector<std::vector<unsigned char>> list) {
    unsigned char raw[8][4];
    for (size_t i = 0; i < list.size(); ++i) std::memcpy(raw[i], list[i].data(), 4);
    return choose_local_ipv4(raw, static_cast<int>(list.size()));
  };
  EXPECT_EQ(pick({}), -1);
  EXPECT_EQ(pick({{127, 0, 0, 1}}), -1);
  EXPECT_EQ(pick({{0, 0, 0, 0}}), -1);
  EXPECT_EQ(pick({{169, 254, 3, 4}}), 0);
  EXPECT_EQ(pick({{169, 254, 3, 4}, {192, 168, 1, 5}}), 1);
  EXPECT_EQ(pick({{10, 0, 0, 2}, {192, 168, 1, 5}}), 0);
  EXPECT_EQ(pick({{127, 0, 0, 1}, {203, 0, 113, 9}}), 1);
}

TEST(LocalIpv6Choice, ScoresAndTies) {
  EXPECT_EQ(choose({"2002:c000:204::1", "fd00::1"}), 1);            // ULA beats 6to4
  EXPECT_EQ(choose({"2001:0:4136:e378::1", "2a01:4f8::1"}), 1);     // global beats Teredo
  // The same two addresses as above in the other order: the score decides, and position matters
  // only between equals.
  EXPECT_EQ(choose({"2a01:4f8::1", "2001:0:4136:e378::1"}), 0);
  EXPECT_EQ(choose({"2a01:4f8::1", "2a01:4f8::2"}), 0);             // first of equals
  EXPECT_EQ(choose({"fe80::1", "::1", "::ffff:10.0.0.1"}), -1);     // nothing usable
  EXPECT_EQ(choose({"fe80::1", "fec0::1"}), 1);                     // site-local scores 30
  // A private fd00 address outranks a site-local one even when it comes second.
  EXPECT_EQ(choose({"fec0::1", "fd00::5"}), 1);
  EXPECT_EQ(choose({}), -1);
}

TEST_F(AddressDiscoveryTest, ServiceSettingsDefaultsAndOverrides) {
  // Unset and empty mean different things: unset selects the default service, empty switches the
  // lookup off.
  unsetenv("TALVEX_PUBLIC_IP_V4");
  EXPECT_STREQ(discovery_service(SERVICE_PUBLIC_IP_V4), "api.ipify.org");
  setenv("TALVEX_PUBLIC_IP_V4", "", 1);
  EXPECT_STREQ(discovery_service(SERVICE_PUBLIC_IP_V4), "");
  char host[96], port[16];
  ASSERT_TRUE(service_endpoint("[::1]:8080", "80", host, port));
  EXPECT_STREQ(host, "::1");
  EXPECT_STREQ(port, "8080");
  // An IPv6 address without brackets is taken whole as the host and gets the default port; its
  // last group, 1111, must not be read as a port. A port after IPv6 needs the bracketed form.
  ASSERT_TRUE(service_endpoint("2606:4700:4700::1111", "53", host, port));
  EXPECT_STREQ(host, "2606:4700:4700::1111");
  EXPECT_STREQ(port, "53");
  ASSERT_TRUE(service_endpoint("example.test:81", "80", host, port));
  EXPECT_STREQ(host, "example.test");
  EXPECT_STREQ(port, "81");
  EXPECT_FALSE(service_endpoint("", "80", host, port));
}
