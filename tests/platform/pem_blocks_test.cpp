// Finding the certificates in a PEM file of extra trusted CAs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pem_blocks.h"

namespace {

std::vector<std::string> blocks_of(const std::string& text) {
  std::vector<std::string> out;
  for (const PemSpan& s : pem_certificate_blocks(text.data(), text.size())) out.push_back(text.substr(s.begin, s.size));
  return out;
}

const std::string kA = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----";
const std::string kB = "-----BEGIN CERTIFICATE-----\r\nBB\r\nBB\r\n-----END CERTIFICATE-----";

TEST(PemBlocks, FindsEveryCertificateAndPassesOverEverythingElse) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"nothing", "", {}},
      {"one", kA + "\n", {kA}},
      {"two, with text and CRLF around", "Subject: test CA\n" + kA + "\n\n" + kB + "\r\n", {kA, kB}},
      {"a key between them", kA + "\n-----BEGIN PRIVATE KEY-----\nKK\n-----END PRIVATE KEY-----\n" + kB, {kA, kB}},
      {"a block cut short at the end", kA + "\n-----BEGIN CERTIFICATE-----\nCC", {kA}},
      {"a block that lost its end", "-----BEGIN CERTIFICATE-----\nXX\n" + kB, {kB}},
      {"an end without a begin", "-----END CERTIFICATE-----\n" + kA, {kA}},
      {"a begin sharing the dashes of one before", "-----BEGIN CERTIFICATE" + kA, {kA}},
      {"a begin sharing its dashes with the end", "-----BEGIN CERTIFICATE-----\n-----BEGIN CERTIFICATE-------END CERTIFICATE-----\n" + kB, {kB}},
  };
  for (const Case& c : cases) EXPECT_EQ(blocks_of(c.text), c.want) << c.what;
}

}  // namespace
