#include <gtest/gtest.h>

#include <string>

#include "app/text_mask.h"

namespace {
std::string masked(std::string text, bool keep_newline) {
  text_mask_controls(&text[0], keep_newline);
  return text.c_str();  // the mask may shorten the text
}
}  // namespace

// Control characters, ESC, lone C1 bytes and C1 characters written as UTF-8 become '?';
// other valid UTF-8 and Latin-1 letters stay.
TEST(TextMask, ControlsAndC1BecomeQuestionMarks) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain name", "plain name"},
      {"a\x01" "b\x1b[2Jc\x7f", "a?b?[2Jc?"},
      {"evil\x9b" "31m", "evil?31m"},                 // lone CSI byte
      {"\x80\x85\x9f", "???"},
      {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80"},
      {"\xc2\x9b" "31m", "?31m"},                      // CSI written as UTF-8
      {"a\xc2\x80" "b\xc2\x9f" "c\xc2\x85", "a?b?c?"},    // first, last and NEL
      {"\xc2\xa0\xc2\xbf", "\xc2\xa0\xc2\xbf"},             // U+00A0.. are printable
      {"\x1b]0;title\x07", "?]0;title?"},                 // OSC
      {"\xc2\x1b", "\xc2?"},                             // a lone lead byte is no control
      {"\xe2\x80", "\xe2?"},                          // cut-off character: its C1 byte goes
      {"\xe9t\xe9", "\xe9t\xe9"},                     // Latin-1 letters are not C1
      {"tab\there\n", "tab?here?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(masked(c.in, false), c.out) << c.in;
  }
  EXPECT_EQ(masked("who\x9b\xc2\x9b\n", true), "who??\n");
}
