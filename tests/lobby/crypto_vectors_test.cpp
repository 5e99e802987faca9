// SHA-1, HMAC-SHA1 and Base64 against their published test vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "lobby/base64.h"
#include "lobby/hmac_sha1.h"
#include "lobby/sha1.h"

namespace {

// Writes the high half of each byte first, so 0xa9 becomes "a9". The bytes must be unsigned: a
// negative value would index before the digit table.
std::string hex(const unsigned char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

// The length is passed along with the data, so zero bytes inside a message are hashed like any
// others.
std::string sha1_hex(const std::string& data) {
  unsigned char d[SHA1_DIGEST_BYTES];
  sha1_digest(data.data(), data.size(), d);
  return hex(d, sizeof(d));
}

std::string hmac_hex(const std::string& key, const std::string& msg) {
  unsigned char d[SHA1_DIGEST_BYTES];
  hmac_sha1(key.data(), key.size(), msg.data(), msg.size(), d);
  return hex(d, sizeof(d));
}

}  // namespace

TEST(Sha1, PublishedExamples) {
  EXPECT_EQ(sha1_hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // This message is 56 bytes long, one too many for the padding to fit in the same block, so it
  // takes a second one.
  EXPECT_EQ(sha1_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  // A million bytes are exactly 15625 blocks of 64, which leaves the padding in a block of its
  // own.
  EXPECT_EQ(sha1_hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, PiecewiseUpdatesMatchOneShot) {
  // Feeding across block and padding boundaries in odd pieces must not change the digest.
  std::string data(1000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
  // The padding needs at least 9 bytes, one marker and eight for the length. So 55 bytes still fit
  // in one 64-byte block and 56 do not; 119 is the same limit one block later.
  for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 1000u}) {
    Sha1Context ctx;
    sha1_init(&ctx);
    for (size_t off = 0; off < len; off += 13) {
      // The last piece is cut to what is left: 55 bytes go in as four pieces of 13 and one of 3.
      sha1_update(&ctx, data.data() + off, std::min<size_t>(13, len - off));
    }
    unsigned char d[SHA1_DIGEST_BYTES];
    sha1_final(&ctx, d);
    EXPECT_EQ(hex(d, sizeof(d)), sha1_hex(data.substr(0, len))) << len;
  }
}

TEST(HmacSha1, Rfc2202Cases) {
  std::string key4;
  for (int i = 1; i <= 25; ++i) key4 += static_cast<char>(i);
  // Longer than the 64-byte block, so HMAC has to hash the key down to 20 bytes before using it.
  const std::string big_key(80, '\xaa');
  struct Case {
    std::string key, data, mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {key4, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {big_key, "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {big_key, "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const Case& c : cases) EXPECT_EQ(hmac_hex(c.key, c.data), c.mac) << c.data;
}

TEST(Base64, Rfc4648Vectors) {
  const char* pairs[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                            {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                            {"foobar", "Zm9vYmFy"}};
  for (auto& p : pairs) {
    std::string plain = p[0];
    char enc[16];
    // The returned length leaves out the terminator, which the string comparison below relies on.
    EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                            enc, sizeof(enc)),
              static_cast<int>(std::strlen(p[1])));
    EXPECT_STREQ(enc, p[1]);
    unsigned char dec[16];
    int n = base64_decode(p[1], std::strlen(p[1]), dec, sizeof(dec));
    ASSERT_EQ(n, static_cast<int>(plain.size())) << p[1];
    // Built from the returned count, as decoded data is bytes and not a terminated string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dec), n), plain);
  }
}

TEST(Base64, DecoderSkipsLineBreaksAndRefusesForeignCharacters) {
  unsigned char out[16];
  // Spaces, CR and LF are skipped, but a tab is refused, and so is the dash of the URL-safe
  // alphabet. "Zg==Zg==" decodes to "ff", hence 2.
  struct Case {
    const char* text;
    int result;
  } cases[] = {
      {"Zm9v\r\nYmFy", 6}, {" Zm 9v ", 3}, {"Zg==Zg==", 2},  // padded groups may follow each other
      {"Zm-v", -1},        {"Zm9v\t", -1}, {"Zm9vYmFy", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(base64_decode(c.text, std::strlen(c.text), out, 16), c.result) << c.text;
  // The buffer is shared by the cases, so this sees the output of the last one; keep "Zm9vYmFy" at
  // the end of the table.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "foobar");
  // Output beyond capacity is refused rather than cut.
  EXPECT_EQ(base64_decode("Zm9vYmFy", 8, out, 5), -1);
  // A buffer of exactly the decoded size is enough, with no spare byte for a terminator.
  EXPECT_EQ(base64_decode("Zm9vYmFy", 8, out, 6), 6);
}

TEST(Base64, EncoderRefusesTooSmallOutput) {
  const unsigned char bytes[3] = {1, 2, 3};
  // Three bytes encode to four characters plus a terminator, one more than fits here. The "xx" put
  // in beforehand shows that a refusal empties the output instead of leaving old text.
  char out[4] = "xx";
  EXPECT_EQ(base64_encode(bytes, 3, out, sizeof(out)), -1);
  EXPECT_STREQ(out, "");
}
