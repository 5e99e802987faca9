// The chat view's wrapping, scrolling and selection on a real font.
#include <cstring>
#include <string>
#include <vector>

#include "app/message_log.h"
#include "ui/chat_view.h"
#include "ui_fixture.h"

using ChatView = UiFixture;

namespace {
char g_rows[kChatWrapRows][kChatWrapRowBytes];

bool valid_utf8(const char* s) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    int n = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 0;
    if (!n) return false;
    for (int i = 1; i < n; i++) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += n;
  }
  return true;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// A log of its own rows so the tests never touch the program's logs.
struct TestLog {
  std::vector<char> rows = std::vector<char>(64 * 160);
  MessageLog log = {rows.data(), 64, 160, 0, 0, {}, "test"};
};

// The wrapping rule as written: the row grows one character at a time and is measured
// after each; the first character that makes it too wide decides the break.
int wrap_by_growing(TTF_Font* font, const std::string& text, int width, std::vector<std::string>* rows) {
  size_t at = 0;
  while (at < text.size() && rows->size() < static_cast<size_t>(kChatWrapRows)) {
    std::string row;
    std::vector<size_t> starts;
    long last_space = -1;
    size_t next = text.size();
    while (at + row.size() < text.size()) {
      size_t pos = at + row.size();
      unsigned char lead = static_cast<unsigned char>(text[pos]);
      size_t clen = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
      if (row.size() + clen > 511) {
        next = pos;
        break;
      }
      size_t start = row.size();
      starts.push_back(start);
      row += text.substr(pos, clen);
      if (row[start] == ' ' && start > 0) last_space = static_cast<long>(start);
      if (ui_text_width(font, row.c_str()) > width) {
        size_t cut;
        if (last_space >= 0) {
          cut = static_cast<size_t>(last_space);
        } else if (start > 0) {
          size_t prev = starts.size() >= 2 ? starts[starts.size() - 2] : 0;
          cut = prev > 0 ? prev : start;
        } else {
          cut = row.size();
        }
        row.resize(cut);
        next = at + cut;
        break;
      }
      next = at + row.size();
    }
    rows->push_back(row);
    at = next;
    if (at < text.size() && text[at] == ' ') at++;
  }
  return static_cast<int>(rows->size());
}
}  // namespace

TEST_F(ChatView, WrapKeepsEveryCharacterInOrderAndRowsFit) {
  const std::vector<std::string> texts = {
      "hello there",
      "the quick brown fox jumps over the lazy dog again and again and again",
      repeat("x", 300),
      repeat("\xC3\xA9\xE2\x82\xAC", 80),  // two- and three-byte characters, no spaces
      repeat("word ", 60),
      "  leading blanks and trailing   ",
  };
  TTF_Font* font = g_app.font_ui;
  int char_w = ui_text_width(font, "W");
  for (int width : {1, char_w, 3 * char_w, 100, 527, 2000}) {
    for (const std::string& text : texts) {
      int n = chat_wrap(font, text.c_str(), width, g_rows);
      ASSERT_GE(n, 1);
      ASSERT_LE(n, kChatWrapRows) << width;
      std::string joined;
      for (int r = 0; r < n; r++) {
        EXPECT_TRUE(valid_utf8(g_rows[r])) << "width " << width << " row " << r;
        EXPECT_LE(strlen(g_rows[r]), 511u);
        // A row wider than the view is one character that alone does not fit.
        if (ui_text_width(font, g_rows[r]) > width) {
          std::string row = g_rows[r];
          EXPECT_TRUE(row.size() <= 4 && valid_utf8(row.c_str())) << width << " [" << row << "]";
        }
        joined += g_rows[r];
      }
      // Rows lose only the spaces where they were broken.
      std::string squeezed_text, squeezed_rows;
      for (char c : text) if (c != ' ') squeezed_text += c;
      for (char c : joined) if (c != ' ') squeezed_rows += c;
      EXPECT_EQ(squeezed_text.compare(0, squeezed_rows.size(), squeezed_rows), 0) << width;
      if (n < kChatWrapRows) {
        EXPECT_EQ(squeezed_rows, squeezed_text) << width << " " << text;
      }
    }
  }
}

// The wrap measures a row once instead of once per character; the rows are the same.
TEST_F(ChatView, WrapEqualsGrowingTheRowOneCharacterAtATime) {
  const std::vector<std::string> texts = {
      "hello there", "the quick brown fox jumps over the lazy dog again and again and again",
      repeat("x", 600), repeat("\xC3\xA9\xE2\x82\xAC", 80), repeat("word ", 60),
      "  leading blanks and trailing   ", "a verylongwordthatneverends and then some more words",
      "<Ann> WiWiWi lllll mmmmm .,.,.,  --  !!"};
  for (TTF_Font* font : {g_app.font_small, g_app.font_ui, g_app.font_large}) {
    int char_w = ui_text_width(font, "W");
    for (int width : {1, char_w - 1, char_w, 2 * char_w + 1, 100, 301, 527, 5000}) {
      for (const std::string& text : texts) {
        std::vector<std::string> expected;
        int n = chat_wrap(font, text.c_str(), width, g_rows);
        ASSERT_EQ(n, wrap_by_growing(font, text, width, &expected)) << width << " " << text;
        for (int r = 0; r < n; r++) EXPECT_EQ(g_rows[r], expected[r]) << width << " row " << r;
      }
    }
  }
}

TEST_F(ChatView, WrapEdgesOfTheRule) {
  TTF_Font* font = g_app.font_ui;
  EXPECT_EQ(chat_wrap(font, "", 300, g_rows), 0);
  EXPECT_EQ(chat_wrap(nullptr, "text", 300, g_rows), 0);
  EXPECT_EQ(chat_wrap(font, "text", 0, g_rows), 0);

  // A word wider than the view breaks two characters before the one that overflowed.
  int char_w = ui_text_width(font, "a");
  int width = 10 * char_w;
  ASSERT_EQ(chat_wrap(font, "abcdefghijklmnopqrstuvwxyz", width, g_rows), 3);
  EXPECT_STREQ(g_rows[0], "abcdefghi");
  EXPECT_STREQ(g_rows[1], "jklmnopqr");

  // Broken at the last space; one blank after the break is skipped.
  ASSERT_EQ(chat_wrap(font, "aaaa bbbb cccc", 10 * char_w, g_rows), 2);
  EXPECT_STREQ(g_rows[0], "aaaa bbbb");
  EXPECT_STREQ(g_rows[1], "cccc");

  // Never more than 8 rows; no row beyond 511 bytes even at a huge width.
  EXPECT_EQ(chat_wrap(font, repeat("word ", 200).c_str(), 6 * char_w, g_rows), kChatWrapRows);
  ASSERT_EQ(chat_wrap(font, repeat("y", 700).c_str(), 1000000, g_rows), 2);
  EXPECT_EQ(strlen(g_rows[0]), 511u);
}

TEST_F(ChatView, ChatLinesWrapBesideTheNick) {
  TTF_Font* font = g_app.font_ui;
  int char_w = ui_text_width(font, "a");
  // The nick column "<Ann>" takes 5 characters plus 4 pixels; the body wraps in the rest.
  int width = 5 * char_w + 4 + 10 * char_w;
  EXPECT_EQ(chat_line_rows("<Ann> hello there", font, width), 2);
  EXPECT_EQ(chat_line_rows("hello there", font, width), 1);
  EXPECT_EQ(chat_line_rows("", font, width), 1);
  // An empty pair of brackets is no nick: the whole line wraps at the full width.
  EXPECT_EQ(chat_line_rows("<>x", font, width), 1);
}

// Only "<nick> text" is a chat line; a server line that quotes an address in brackets
// wraps whole at the full width, like any other line.
TEST_F(ChatView, BracketedTextThatIsNoNickWrapsAsPlainLine) {
  TTF_Font* font = g_app.font_ui;
  int width = 15 * ui_text_width(font, "a");
  char rows[kChatWrapRows][kChatWrapRowBytes];
  const char* plain[] = {
      "<https://example.org/rules> read them",
      "<< :irc.test 372 Duke :- <https://example.org/rules>",
      "<a very long name that no nick has> text",
      "<irc.test> hello",
  };
  for (const char* line : plain) {
    EXPECT_EQ(chat_line_rows(line, font, width), chat_wrap(font, line, width, rows)) << line;
  }
}

TEST_F(ChatView, NameColourIsStableAndSpreads) {
  EXPECT_EQ(name_colour(""), (Rgb{255, 230, 80}));
  EXPECT_EQ(name_colour("Ann"), name_colour("Ann"));
  // 5381*33 ^ 'A' ... computed by hand for a one-letter name: (5381*33) ^ 65 = 177508, & 7 = 4.
  EXPECT_EQ(name_colour("A"), (Rgb{200, 160, 255}));
  int seen[8] = {0};
  const Rgb table[8] = {{80, 200, 255},  {255, 140, 60}, {120, 255, 120}, {255, 105, 180},
                        {200, 160, 255}, {255, 230, 80}, {60, 255, 220},  {255, 90, 90}};
  for (char c = 'A'; c <= 'Z'; c++) {
    char name[2] = {c, 0};
    for (int i = 0; i < 8; i++) seen[i] += name_colour(name) == table[i];
  }
  for (int i = 0; i < 8; i++) EXPECT_GT(seen[i], 0) << i;
}

TEST_F(ChatView, FirstVisibleLineAndScrollBack) {
  TestLog t;
  TTF_Font* font = g_app.font_ui;
  EXPECT_EQ(chat_first_visible(&t.log, 10, 0, font, 500), 0);
  for (int i = 0; i < 30; i++) log_append(&t.log, ("line " + std::to_string(i)).c_str());
  EXPECT_EQ(chat_first_visible(&t.log, 10, 0, font, 500), 20);
  EXPECT_EQ(chat_first_visible(&t.log, 10, 3, font, 500), 17);
  EXPECT_EQ(chat_first_visible(&t.log, 100, 0, font, 500), 0);
  // A two-row line straddling the top: left out at the bottom of the log, drawn whole
  // (cut below) when scrolled back.
  int char_w = ui_text_width(font, "a");
  TestLog s;
  log_append(&s.log, repeat("a", 30).c_str());  // two rows at width 20 chars
  for (int i = 0; i < 4; i++) log_append(&s.log, "b");
  EXPECT_EQ(chat_first_visible(&s.log, 5, 0, font, 20 * char_w), 1);
  log_append(&s.log, "c");
  EXPECT_EQ(chat_first_visible(&s.log, 5, 1, font, 20 * char_w), 0);
}

TEST_F(ChatView, DragSelectsARangeAndAClickBelowClears) {
  TestLog t;
  TTF_Font* font = g_app.font_ui;
  for (int i = 0; i < 12; i++) log_append(&t.log, ("line " + std::to_string(i)).c_str());
  int rh = ui_font_height(font) + 2;
  ChatRect rect = {20, 88, 527, 20 * rh};
  auto row_y = [&](int line) { return rect.y + line * rh + rh / 2; };

  pointer(100, row_y(10), 1);
  chat_selection_update(&t.log, rect, font, 0, 1);
  EXPECT_EQ(t.log.selection.first, 10);
  EXPECT_EQ(t.log.selection.dragging, 1);
  pointer(100, row_y(7), 0);
  chat_selection_update(&t.log, rect, font, 0, 1);
  EXPECT_EQ(t.log.selection.first, 7);
  EXPECT_EQ(t.log.selection.last, 10);
  EXPECT_EQ(t.log.selection.anchor, 10);
  chat_selection_update(&t.log, rect, font, 0, 0);  // button released
  EXPECT_EQ(t.log.selection.dragging, 0);
  pointer(100, row_y(4), 0);
  chat_selection_update(&t.log, rect, font, 0, 1);  // no drag after release
  EXPECT_EQ(t.log.selection.first, 7);

  pointer(100, row_y(15), 1);  // inside the view, below the last line
  chat_selection_update(&t.log, rect, font, 0, 1);
  EXPECT_EQ(t.log.selection.first, -1);
  EXPECT_EQ(t.log.selection.anchor, -1);
}

TEST_F(ChatView, DrawsNickInItsColourAndBodyInOk) {
  TestLog t;
  log_append(&t.log, "<Ann> hello there");
  log_append(&t.log, "<>x");
  TTF_Font* font = g_app.font_ui;
  int rh = ui_font_height(font) + 2;
  ChatRect rect = {20, 88, 527, 10 * rh};
  pointer(0, 0, 0);
  chat_view_draw(&t.log, rect, font, 0);
  int nick_w = ui_text_width(font, "<Ann>");
  EXPECT_TRUE(region_has(20, 88, nick_w, rh, name_colour("Ann"), 40));
  EXPECT_TRUE(region_has(20 + nick_w + 4, 88, 200, rh, theme_yellow_black.ok, 40));
  EXPECT_TRUE(region_has(20, 88 + rh, 60, rh, theme_yellow_black.cyan, 40));
  EXPECT_FALSE(region_has(20, 88 + 2 * rh, 400, 5 * rh, theme_yellow_black.ok, 40));
}
