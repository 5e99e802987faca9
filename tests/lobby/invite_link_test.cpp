// Invite links: what a link may carry, and what each refusal names.
#include <gtest/gtest.h>

#include <string>

#include "lobby/invite_link.h"

TEST(InviteLink, TakesAnAddressAndAPortOnly) {
  struct Case {
    const char* link;
    const char* address;
    const char* port;
  } cases[] = {
      {"talvex://join/203.0.113.7:23600", "203.0.113.7", "23600"},
      {"talvex://join/203.0.113.7", "203.0.113.7", "23514"},
      {"talvex://join/[2001:db8::7]:1", "2001:db8::7", "1"},
      {"talvex://join/[2001:db8::7]", "2001:db8::7", "23514"},
      {"talvex://join/[::ffff:192.0.2.1]:65535", "::ffff:192.0.2.1", "65535"},
      {"Talvex://Join/203.0.113.7/", "203.0.113.7", "23514"},  // as handlers may hand it over
      {"  talvex://join/203.0.113.7:23600\r\n", "203.0.113.7", "23600"},
      {"talvex://join/203.0.113.7:03514", "203.0.113.7", "3514"},
  };
  for (const Case& c : cases) {
    InviteTarget t;
    char error[160];
    ASSERT_TRUE(invite_link_parse(c.link, &t, error, sizeof error)) << c.link << ": " << error;
    EXPECT_STREQ(t.address, c.address) << c.link;
    EXPECT_STREQ(t.port, c.port) << c.link;
    EXPECT_STREQ(error, "");
  }
}

TEST(InviteLink, RefusesAnythingMoreAndSaysWhat) {
  struct Case {
    const char* link;
    const char* error;
  } cases[] = {
      {"talvex://join/203.0.113.7:23514?password=x", "it carries a query \"?password=x\""},
      {"talvex://join/203.0.113.7#lobby", "it carries a fragment \"#lobby\""},
      {"talvex://join/203.0.113.7:23514/../../etc", "it carries a path \"/../../etc\""},
      {"talvex://join/[2001:db8::7]/x", "it carries a path \"/x\""},
      {"talvex://join/[2001:db8::7]x", "unexpected text after the address \"x\""},
      {"talvex://host/203.0.113.7", "the only action is join, not \"host\""},
      {"talvex://joinx/203.0.113.7", "the only action is join, not \"joinx\""},
      {"talvex://ann:secret@join/203.0.113.7", "a user name or password: \"ann:secret@join\""},
      {"talvex://join/lobby.example.net", "names are not looked up): \"lobby.example.net\""},
      {"talvex://join/2001:db8::7", "names are not looked up): \"2001\""},
      {"talvex://join/[2001:db8::7", "no closing bracket: \"[2001:db8::7\""},
      {"talvex://join/[fe80::1%eth0]", "encoded characters: \"%eth0]\""},
      {"talvex://join/[::1]", "not an IPv6 address: \"::1\""},
      {"talvex://join/203.0.113.7:0", "1 to 65535: \"0\""},
      {"talvex://join/203.0.113.7:65536", "1 to 65535: \"65536\""},
      {"talvex://join/203.0.113.7:", "1 to 65535"},
      {"talvex://join/203.0.113.7:+23", "1 to 65535: \"+23\""},
      {"talvex://join/", "it names no address"},
      {"talvex://join", "it names no address"},
      {"talvex:join/203.0.113.7", "does not start with talvex://"},
      {"http://join/203.0.113.7", "not a talvex: link"},
      {"talvex://join/203.0.113.7 -password x", "a blank, a control or a non-ASCII character"},
      {"talvex://join/203.0.113.7\x1b[2J", "a blank, a control or a non-ASCII character: "
                                          "\"talvex://join/203.0.113.7?[2J\""},
  };
  for (const Case& c : cases) {
    InviteTarget t;
    char error[160];
    EXPECT_FALSE(invite_link_parse(c.link, &t, error, sizeof error)) << c.link;
    EXPECT_NE(std::string(error).find(c.error), std::string::npos) << c.link << " -> " << error;
    EXPECT_EQ(std::string(error).rfind("invite link refused: ", 0), 0u) << error;
    EXPECT_STREQ(t.address, "") << c.link;
  }
  InviteTarget t;
  char error[160];
  std::string long_link = "talvex://join/203.0.113.7:23514/" + std::string(200, 'a');
  EXPECT_FALSE(invite_link_parse(long_link.c_str(), &t, error, sizeof error));
  EXPECT_NE(std::string(error).find("too long: \"talvex://join/203.0.113.7:23514/aaaaaaaa...\""),
            std::string::npos)
      << error;
}

TEST(InviteLink, MadeLinksReadBack) {
  struct Case {
    const char* address;
    int port;
    const char* link;  // empty: no link for that address
  } cases[] = {
      {"203.0.113.7", 23514, "talvex://join/203.0.113.7:23514"},
      {"2001:db8::5", 24000, "talvex://join/[2001:db8::5]:24000"},
      {"?.?.?.?", 23514, ""},
      {"", 23514, ""},
      {"::1", 23514, ""},
  };
  for (const Case& c : cases) {
    char link[INVITE_LINK_MAX];
    bool made = invite_link_make(c.address, c.port, link, sizeof link);
    EXPECT_EQ(made, c.link[0] != '\0') << c.address;
    if (made) {
      EXPECT_STREQ(link, c.link);
    }
  }
}
