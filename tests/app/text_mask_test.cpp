#include <gtest/gtest.h>

#include <string>

#include "app/text_mask.h"

// Control characters and lone C1 bytes become '?'; valid UTF-8 and Latin-1 letters stay.
TEST(TextMask, ControlsAndLoneC1BytesBecomeQuestionMarks) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain name", "plain name"},
      {"a\x01" "b\x1b[2Jc\x7f", "a?b?[2Jc?"},
      {"evil\x9b" "31m", "evil?31m"},                 // lone CSI byte
      {"\x80\x85\x9f", "???"},
      {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80"},
      {"\xc2\x9b", "\xc2\x9b"},                       // a valid character, left to the terminal
      {"\xe2\x80", "\xe2?"},                          // cut-off character: its C1 byte goes
      {"\xe9t\xe9", "\xe9t\xe9"},                     // Latin-1 letters are not C1
      {"tab\there\n", "tab?here?"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    text_mask_controls(&text[0], false);
    EXPECT_EQ(text, c.out) << c.in;
  }
  std::string line = "who\x9b\n";
  text_mask_controls(&line[0], true);
  EXPECT_EQ(line, "who?\n");
}
