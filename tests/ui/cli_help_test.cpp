// The --help text of each system: what that system's build does, in lines that fit an
// 80-column console.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "window/cli_info.h"

namespace {

// Columns of a UTF-8 line: one per character.
size_t columns(const std::string& line) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are skipped, so the two bytes C3 A9 count
  // as one column.
  for (unsigned char c : line) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(CliHelp, EachSystemItsOwnLinesWithinEightyColumns) {
  struct Case {
    HelpSystem system;
    std::vector<const char*> has;
    std::vector<const char*> lacks;
  } cases[] = {
      {HELP_LINUX,
       {"TALVEX_WINE", "default: wine", "TALVEX_DIALOG", "zenity, else kdialog",
        "system's monospace font"},
       {"talvex-launcher.com", "Consolas"}},
      {HELP_WINDOWS,
       {"talvex-launcher.com", "Consolas"},
       {"TALVEX_WINE", "wine)", "TALVEX_DIALOG", "zenity", "kdialog", "monospace font"}},
  };
  for (const Case& c : cases) {
    // The messages below name only the word or line, so the trace tells which system's text
    // failed.
    SCOPED_TRACE(c.system == HELP_LINUX ? "Linux" : "Windows");
    std::string text = cli_help_text(c.system);
    for (const char* both : {"host EXE", "join ADDRESS", "-map NAME", "TALVEX_LOG",
                             "TALVEX_IRC_CA", "TALVEX_GAME_PORT", "launcher.cfg", "exit code 2"}) {
      EXPECT_NE(text.find(both), std::string::npos) << "lacks " << both;
    }
    for (const char* word : c.has) EXPECT_NE(text.find(word), std::string::npos) << "lacks " << word;
    // This is a case-sensitive substring search, so a listed word also fails the test when it
    // appears inside a longer one.
    for (const char* word : c.lacks) EXPECT_EQ(text.find(word), std::string::npos) << "has " << word;
    std::istringstream lines(text);
    // getline drops the newline, so a line of exactly 80 characters still passes.
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(columns(line), 80u) << line;
    }
  }
}

}  // namespace
