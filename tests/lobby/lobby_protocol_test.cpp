/*
 * Pins down how the lobby's text lines are read, and the nonce and HMAC used for the password
 * challenge. The field readers return how many fields they took from the left, and the tests check
 * both that count and what the remaining outputs hold, since callers depend on defaults for
 * whatever a line leaves out. Limits are tested at the edge: the longest text that fits, the first
 * that does not, and numbers outside their range.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "lobby/lobby_protocol.h"

TEST(LobbyProtocol, ParseCommandSplitsWordAndKeepsArgumentVerbatim) {
  struct Case {
    const char* line;
    const char* word;
    const char* arg;
  } cases[] = {
      {"  READY\t 1", "READY", "1"},
      {"READY", "READY", ""},
      {"\tCHAT a  b ", "CHAT", "a  b "},
      {"ABCDEFGHIJKLMNOPQRST", "", ""},     // too long for a word: no command
      {"ABCDEFGHIJKLMNOP x", "", "x"},
      {"ABCDEFGHIJKLMNO  x", "ABCDEFGHIJKLMNO", "x"},
      {"   ", "", ""},
      {"PEERCLR", "PEERCLR", ""},
  };
  for (const Case& c : cases) {
    // Room for 15 characters and the terminator: the 15-letter word ending in O is kept, while the
    // one ending in P has 16 and yields an empty word, though its argument is still returned.
    char word[16];
    // Starts as null so that a parser which leaves it unset fails, as EXPECT_STREQ tells null from
    // an empty string.
    const char* arg = nullptr;
    parse_command(c.line, word, &arg);
    EXPECT_STREQ(word, c.word) << c.line;
    EXPECT_STREQ(arg, c.arg) << c.line;
  }
}

// Reading skips leading blanks, takes a sign and stops at the first character that is not a digit.
// The sign must touch its digits, so "- 5" is 0, the same result as for text without a number.
// Values too large for the type stick at its limit instead of wrapping.
TEST(LobbyProtocol, WholeArgumentNumbers) {
  EXPECT_EQ(read_number(""), 0);
  EXPECT_EQ(read_number("  -12x"), -12);
  EXPECT_EQ(read_number("+7 9"), 7);
  EXPECT_EQ(read_number("abc"), 0);
  EXPECT_EQ(read_number("- 5"), 0);
  EXPECT_EQ(read_number("99999999999999999999999"), INT32_MAX);
  EXPECT_EQ(read_number("-99999999999"), INT32_MIN);
  EXPECT_EQ(read_unsigned("4294967295"), 4294967295u);
  EXPECT_EQ(read_unsigned("4294967296"), 4294967295u);
  // A negative input is not an error here: it comes out as the largest value.
  EXPECT_EQ(read_unsigned("-1"), 4294967295u);
  EXPECT_EQ(read_unsigned(" 123 "), 123u);
}

TEST(LobbyProtocol, PeerFieldsWidthsDefaultsAndLimits) {
  PeerFields f;
  ASSERT_EQ(read_peer_fields("2 Alice 192.0.2.4 23600 1 198.51.100.2 45 3 duke3d_w32.exe", 23513, &f), 9);
  EXPECT_EQ(f.index, 2);
  EXPECT_STREQ(f.name, "Alice");
  EXPECT_STREQ(f.address, "192.0.2.4");
  EXPECT_EQ(f.game_port, 23600);
  EXPECT_EQ(f.ready, 1);
  EXPECT_STREQ(f.ipv4, "198.51.100.2");
  EXPECT_EQ(f.ping_ms, 45);
  EXPECT_EQ(f.team, 3);
  EXPECT_STREQ(f.exe, "duke3d_w32.exe");

  // The same struct is reused on purpose: ready was 1 and ipv4 an address after the previous call,
  // so these checks show that absent fields are reset and do not keep old values.
  ASSERT_EQ(read_peer_fields("1 Bob * 23000", 555, &f), 4);
  EXPECT_EQ(f.ready, 0);
  EXPECT_STREQ(f.ipv4, "-");
  EXPECT_STREQ(f.exe, "?");

  EXPECT_EQ(read_peer_fields("1 Bob *", 555, &f), 3);
  EXPECT_EQ(read_peer_fields("8 Bob * 23000", 555, &f), 4);  // the caller refuses index 8
  EXPECT_EQ(f.index, 8);
  // A bad first field ends the reading at once, and index becomes -1 instead of the 8 left by the
  // line before.
  EXPECT_EQ(read_peer_fields("x Bob * 23000", 555, &f), 0);   // no index at all
  EXPECT_EQ(f.index, -1);
  ASSERT_EQ(read_peer_fields("1 Bob * 23000 0 - 0 7 x", 555, &f), 9);
  EXPECT_EQ(f.team, 0);  // team outside 0..4 reads as 0

  // A name of exactly 23 characters fits.
  std::string line = "3 " + std::string(23, 'N') + " tail 23000 1";
  ASSERT_EQ(read_peer_fields(line.c_str(), 555, &f), 5);
  EXPECT_EQ(std::string(f.name), std::string(23, 'N'));
  EXPECT_STREQ(f.address, "tail");
  EXPECT_EQ(f.game_port, 23000);
  // A non-numeric port stops reading: fields after it keep their defaults.
  ASSERT_EQ(read_peer_fields("3 n a p 1", 555, &f), 3);
  EXPECT_EQ(f.game_port, 555);
}

TEST(LobbyProtocol, HelloFields) {
  HelloFields h;
  EXPECT_EQ(read_hello_fields("DUKE3DLOBBY/2", 23513, &h), 1);
  ASSERT_EQ(read_hello_fields("DUKE3DLOBBY/2 Bob", 23513, &h), 2);
  EXPECT_STREQ(h.protocol, LOBBY_PROTOCOL_ID);
  EXPECT_STREQ(h.name, "Bob");
  EXPECT_EQ(h.game_port, 23513);
  EXPECT_STREQ(h.ipv4, "-");
  // A missing executable is empty here, whereas the peer line reports "?".
  EXPECT_STREQ(h.exe, "");
  // Another protocol id is still read in full, so comparing it with LOBBY_PROTOCOL_ID is up to the
  // caller.
  ASSERT_EQ(read_hello_fields("DUKE3DLOBBY/1 Bob 70000 203.0.113.5 eduke32", 23513, &h), 5);
  EXPECT_STREQ(h.protocol, "DUKE3DLOBBY/1");
  EXPECT_EQ(h.game_port, 23513);  // out of range port replaced
  EXPECT_STREQ(h.ipv4, "203.0.113.5");
  EXPECT_STREQ(h.exe, "eduke32");
  // Port 0 counts as a field that was read, yet its value is replaced by the default passed in.
  ASSERT_EQ(read_hello_fields("P Bob 0", 40000, &h), 3);
  EXPECT_EQ(h.game_port, 40000);
}

TEST(LobbyProtocol, WelcomeMyexeAndMapstartFields) {
  int32_t index = 0, frag = 0;
  EXPECT_EQ(read_welcome_fields("3 5000", 20, &index, &frag), 2);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(frag, 5000);
  // With nothing to read, both outputs are still written: the 3 and 5000 from above give way to -1
  // and the default 20.
  EXPECT_EQ(read_welcome_fields("", 20, &index, &frag), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(frag, 20);

  // Filled beforehand to show that a failed read empties the buffer.
  char exe[64] = "junk";
  EXPECT_EQ(read_exe_field("   ", exe), 0);
  EXPECT_STREQ(exe, "");
  ASSERT_EQ(read_exe_field(" eduke32.exe extra", exe), 1);
  EXPECT_STREQ(exe, "eduke32.exe");

  char name[80];
  long size = -5;
  ASSERT_EQ(read_mapstart_fields("DM.MAP 1000", name, &size), 2);
  EXPECT_STREQ(name, "DM.MAP");
  EXPECT_EQ(size, 1000);
  // The name ends at the blank, so "map.map" stands where the size should be and reading stops
  // after one field. A caller has to insist on 2 before using the size.
  EXPECT_EQ(read_mapstart_fields("my map.map 1000", name, &size), 1);  // blank in name
  EXPECT_EQ(read_mapstart_fields("DM.MAP", name, &size), 1);
  std::string name79 = std::string(79, 'm') + " 10";
  ASSERT_EQ(read_mapstart_fields(name79.c_str(), name, &size), 2);
  EXPECT_EQ(std::strlen(name), 79u);
}

// A text field longer than its buffer makes the whole line invalid: no reader reports a
// field of it, so its rest never passes for the field after it.
TEST(LobbyProtocol, OverLongFieldMakesTheLineInvalid) {
  // n24 is one character past the 23 accepted above. e64 and m80 have as many characters as the
  // exe and name buffers below have bytes, which leaves no room for the terminator.
  const std::string n24(24, 'N'), a46(46, '1'), v16 = "1234567890123456789", e64(64, 'e');
  const std::string m80 = std::string(76, 'm') + ".map";
  struct Case {
    const char* kind;
    std::string arg;
  } cases[] = {
      {"PEER", "3 " + n24 + " 192.0.2.4 23000 1 - 0 0 x.exe"},
      {"PEER", "3 Bob " + a46 + " 23000 1 - 0 0 x.exe"},
      {"PEER", "3 Bob 192.0.2.4 23000 1 " + v16 + " 0 0 x.exe"},
      {"PEER", "3 Bob 192.0.2.4 23000 1 - 0 0 " + e64},
      {"HELLO", std::string(LOBBY_PROTOCOL_ID) + std::string(20, 'X') + " Bob 23513 - x.exe"},
      {"HELLO", std::string(LOBBY_PROTOCOL_ID) + " " + n24 + " 23513 - x.exe"},
      {"HELLO", std::string(LOBBY_PROTOCOL_ID) + " Bob 23513 " + v16 + " x.exe"},
      {"HELLO", std::string(LOBBY_PROTOCOL_ID) + " Bob 23513 - " + e64},
      {"MYEXE", e64},
      {"MAPSTART", m80 + " 10"},
  };
  for (const Case& c : cases) {
    const char* a = c.arg.c_str();
    std::string kind = c.kind;
    int fields = -1;
    // The final branch takes any kind not named before it, so a new kind of case needs its own
    // branch above that one.
    if (kind == "PEER") {
      PeerFields f;
      fields = read_peer_fields(a, 23513, &f);
    } else if (kind == "HELLO") {
      HelloFields h;
      fields = read_hello_fields(a, 23513, &h);
    } else if (kind == "MYEXE") {
      char exe[64];
      fields = read_exe_field(a, exe);
    } else {
      char name[80];
      long size = 0;
      fields = read_mapstart_fields(a, name, &size);
    }
    // Valid fields in front do not count either: the PEER line with the long executable has eight
    // good ones and still gives 0.
    EXPECT_EQ(fields, 0) << kind << " " << c.arg;
  }
}

// The result is what follows the last slash or backslash, whichever comes later, on any platform;
// a path ending in a separator therefore gives an empty name.
TEST(LobbyProtocol, ExeFileName) {
  EXPECT_STREQ(exe_file_name("C:\\Games\\Duke\\duke3d_w32.exe"), "duke3d_w32.exe");
  EXPECT_STREQ(exe_file_name("/opt/duke/eduke32"), "eduke32");
  EXPECT_STREQ(exe_file_name("mixed/dir\\x.exe"), "x.exe");
  EXPECT_STREQ(exe_file_name("plain.exe"), "plain.exe");
  EXPECT_STREQ(exe_file_name("dir/"), "");
  EXPECT_STREQ(exe_file_name(""), "");
}

// Both calls pass the same 5, so the nonce must not depend on that argument alone.
TEST(LobbyProtocol, NonceIsFreshLowerCaseHex) {
  char a[LOBBY_NONCE_SIZE], b[LOBBY_NONCE_SIZE];
  make_nonce(5, a);
  make_nonce(5, b);
  ASSERT_EQ(std::strlen(a), 16u);
  for (char c : std::string(a)) EXPECT_TRUE(std::isdigit(c) || (c >= 'a' && c <= 'f')) << a;
  EXPECT_STRNE(a, b);
}

TEST(LobbyProtocol, ChallengeResponse) {
  char out[LOBBY_RESPONSE_SIZE];
  // A published HMAC-SHA1 test vector, which also fixes the argument order: key first, then
  // message.
  hmac_sha1_hex("Jefe", "what do ya want for nothing?", out);
  EXPECT_STREQ(out, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");

  // Host and client compute the same response from the same password and nonce.
  char nonce[LOBBY_NONCE_SIZE], host[LOBBY_RESPONSE_SIZE], client[LOBBY_RESPONSE_SIZE];
  make_nonce(7, nonce);
  hmac_sha1_hex("s3cret", nonce, host);
  hmac_sha1_hex("s3cret", nonce, client);
  EXPECT_TRUE(auth_response_matches(host, client));

  // The same digits in upper case do not match: the comparison is case-sensitive.
  EXPECT_FALSE(auth_response_matches("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79",
                                     "EF7E001BF0928132575415E244B2BC6C276D3627"));
  // Of the 40 digits, 39 are not enough and 41 are too many, so a matching prefix does not pass.
  EXPECT_FALSE(auth_response_matches(host, std::string(host).substr(0, 39).c_str()));
  EXPECT_FALSE(auth_response_matches(host, (std::string(host) + "0").c_str()));
  hmac_sha1_hex("wrong", nonce, client);
  EXPECT_FALSE(auth_response_matches(host, client));
}
