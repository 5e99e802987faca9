// The bit picker's layout and ticking rules, without drawing.
#include <gtest/gtest.h>

#include <cstring>

#include "args/args_schema.h"
#include "ui/screens/bit_picker_rules.h"

namespace {
const int kHintW = 500;  // about the hint line's width in the 16-point font

// Starts from a zeroed entry, so labels and other unset fields stay empty and option_count doubles
// as the write index. The strings are copied with strcpy, so each must fit its fixed-size field.
ArgEntry bit_entry(std::initializer_list<const char*> values, const char* value) {
  ArgEntry entry{};
  entry.is_text = 1;
  entry.bitfield = 1;
  for (const char* v : values) {
    std::strcpy(entry.options[entry.option_count++].value, v);
  }
  std::strcpy(entry.value, value);
  return entry;
}
}  // namespace

TEST(BitPickerRules, LayoutTable) {
  struct Case {
    const char* name;
    int options, widest, title_w;
    int column_width, columns, rows, box_w, box_h;
  } cases[] = {
      {"17 short options: one column of 17", 17, 80, 100, 150, 1, 17, kHintW + 48, 17 * 26 + 140},
      {"18 options spill into a second column", 18, 80, 100, 150, 2, 9, kHintW + 48, 9 * 26 + 140},
      {"40 short options: 3 columns of 14", 40, 80, 100, 150, 3, 14, kHintW + 48, 14 * 26 + 140},
      {"48 options: 3 columns of 16", 48, 80, 100, 150, 3, 16, kHintW + 48, 16 * 26 + 140},
      {"long labels widen the column", 17, 300, 100, 352, 1, 17, kHintW + 48, 17 * 26 + 140},
      {"long labels in 3 columns squeeze to the window", 40, 400, 100, 284, 3, 14, 892,
       14 * 26 + 140},
      {"a wide title widens the box", 4, 80, 700, 150, 1, 4, 748, 4 * 26 + 140},
      {"no options: one empty row, narrowest box", 0, 0, 0, 150, 1, 1, 548, 26 + 140},
  };
  // With labels 80 wide the column stays at 150, while 300 gives 352, which is 52 more than the
  // label. Three columns of 150 take 450, less than the hint's 500, so the hint sets the box
  // width: 500 + 48 = 548. A title of 700 overtakes it and gives 748. Height is 26 per row plus
  // 140.
  for (const Case& c : cases) {
    BitPickerLayout l = bit_picker_layout(c.options, c.widest, c.title_w, kHintW);
    EXPECT_EQ(l.column_width, c.column_width) << c.name;
    EXPECT_EQ(l.columns, c.columns) << c.name;
    EXPECT_EQ(l.rows, c.rows) << c.name;
    EXPECT_EQ(l.box_w, c.box_w) << c.name;
    EXPECT_EQ(l.box_h, c.box_h) << c.name;
  }
  BitPickerLayout tiny = bit_picker_layout(2, 10, 10, 10);
  EXPECT_EQ(tiny.box_w, 360);  // never narrower than 360

  // Options fill a column from top to bottom before the next one starts. With 14 rows, index 13
  // ends the first column, 14 starts the second, and 39 = 2 * 14 + 11 lands in the third at row
  // 11.
  BitPickerLayout forty = bit_picker_layout(40, 80, 100, kHintW);
  EXPECT_EQ(bit_picker_column(forty, 13), 0);
  EXPECT_EQ(bit_picker_row(forty, 13), 13);
  EXPECT_EQ(bit_picker_column(forty, 14), 1);
  EXPECT_EQ(bit_picker_row(forty, 14), 0);
  EXPECT_EQ(bit_picker_column(forty, 39), 2);
  EXPECT_EQ(bit_picker_row(forty, 39), 11);
}

TEST(BitPickerRules, FourSingleBitsWithValueFive) {
  ArgEntry e = bit_entry({"1", "2", "4", "8"}, "5");
  // 5 is 4 + 1, so the options worth 1 and 4 show as ticked.
  uint32_t current = bits_read(e.value);
  const bool expected[] = {true, false, true, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bits_option_ticked(current, bits_read(e.options[i].value)), expected[i]) << i;
  }
  // A click toggles: 2 is not in 5, so it is added and gives 7; the next click finds 1 in 7 and
  // removes it, leaving 6.
  bits_click_option(&e, 1);
  EXPECT_STREQ(e.value, "7");
  bits_click_option(&e, 0);
  EXPECT_STREQ(e.value, "6");
  bits_clear(&e);
  EXPECT_STREQ(e.value, "0");
}

TEST(BitPickerRules, TwoBitOptionNeedsBothBits) {
  ArgEntry e = bit_entry({"1", "3", "4"}, "1");
  EXPECT_FALSE(bits_option_ticked(bits_read(e.value), 3));
  bits_click_option(&e, 1);  // unticked: sets both of its bits
  EXPECT_STREQ(e.value, "3");
  EXPECT_TRUE(bits_option_ticked(3, 3));
  bits_click_option(&e, 1);  // ticked: clears both, including the one option 0 holds
  EXPECT_STREQ(e.value, "0");
  // 6 is 4 + 2, so it shares only bit 2 with the option worth 3.
  std::strcpy(e.value, "6");
  EXPECT_FALSE(bits_option_ticked(bits_read(e.value), 3));  // only one of its two bits
}

TEST(BitPickerRules, NonNumberOptionIsNeverTickedAndOnlyNormalisesTheValue) {
  ArgEntry e = bit_entry({"abc", "", "2"}, "0012x");
  EXPECT_EQ(bits_read("abc"), 0u);
  EXPECT_EQ(bits_read(e.value), 12u);
  // "abc" reads as 0, which has no bits to find in 12; a zero option must not count as ticked
  // merely because none of its bits is missing.
  EXPECT_FALSE(bits_option_ticked(bits_read(e.value), bits_read(e.options[0].value)));
  bits_click_option(&e, 0);
  EXPECT_STREQ(e.value, "12");  // rewritten in plain decimal, bits unchanged
  bits_click_option(&e, 1);
  EXPECT_STREQ(e.value, "12");
  bits_click_option(&e, 7);  // no such option
  EXPECT_STREQ(e.value, "12");
  // The largest 32-bit unsigned value has every bit set, so the option worth 2 is ticked and the
  // click subtracts 2. Parsing or printing it as a signed 32-bit number would break this.
  std::strcpy(e.value, "4294967295");
  bits_click_option(&e, 2);
  EXPECT_STREQ(e.value, "4294967293");
}
