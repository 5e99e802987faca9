/*
 * Writes bytes into one end of a stream pair and checks which lines line_reader_poll hands to its
 * handler, what stays buffered and what it returns. The buffer and count carry unfinished text
 * from one poll to the next, so each test starts from a zeroed reader. LineSink's list is shared
 * by the tests, and those comparing it clear it first.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/socket_io.h"
#include "net_test_support.h"

namespace {

struct SplitCase {
  const char* name;
  std::vector<std::string> pieces;  // written one poll apart
  std::vector<std::string> lines;
  uint32_t left_over;
};

void write_text(int fd, const std::string& text) {
  ASSERT_EQ(send(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
}

}  // namespace

TEST(LineReader, SplitsStreamIntoLines) {
  // The zero byte case passes the length 9, because a plain literal would end at the zero. Its
  // first line arrives as "ab", since the handler receives a C string.
  const SplitCase cases[] = {
      {"blank line between", {std::string("A\r\n\r\nB\n")}, {"A", "B"}, 0},
      {"line across reads", {"abc", "def\n"}, {"abcdef"}, 0},
      {"unfinished line kept", {"abc"}, {}, 3},
      {"inner CR stays", {"x\ry\r\n"}, {"x\ry"}, 0},
      {"only the CR before LF goes", {"z\r\r\n"}, {"z\r"}, 0},
      {"lone CR LF is empty", {"\r\n", "\n"}, {}, 0},
      {"CR and LF in separate reads", {"q\r", "\n"}, {"q"}, 0},
      {"rest after last LF", {"one\ntwo\nthr"}, {"one", "two"}, 3},
      {"zero byte ends the text", {std::string("ab\0cd\nef\n", 9)}, {"ab", "ef"}, 0},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    StreamPair pair;
    LineReader reader = {};
    LineSink::lines().clear();
    // For "line across reads", the first poll leaves count at 3 and delivers nothing; the second
    // completes "abcdef" and returns count to 0.
    for (const std::string& piece : c.pieces) {
      write_text(pair.a, piece);
      EXPECT_EQ(line_reader_poll(pair.b, reader.buffer, &reader.count, LineSink::handler, 7), 0);
    }
    EXPECT_EQ(LineSink::lines(), c.lines);
    EXPECT_EQ(reader.count, c.left_over);
    // The kept text stays terminated at count, also when nothing is left over.
    EXPECT_EQ(reader.buffer[reader.count], '\0');
  }
}

TEST(LineReader, PassesContextThrough) {
  // Static, so the lambda can set it without a capture and still convert to a plain function
  // pointer.
  static int32_t seen = -1;
  StreamPair pair;
  LineReader reader = {};
  write_text(pair.a, "hi\n");
  line_reader_poll(pair.b, reader.buffer, &reader.count,
                   [](int32_t ctx, char*) { seen = ctx; }, 5);
  EXPECT_EQ(seen, 5);
}

TEST(LineReader, FullBufferWithoutLineFeedIsDropped) {
  StreamPair pair;
  LineReader reader = {};
  LineSink::lines().clear();
  write_text(pair.a, std::string(32767, 'x') + "tail\nnext\n");
  // A single poll need not take in all 32767 bytes, so the loop runs until the buffer is full.
  for (int i = 0; i < 100 && reader.count < 32767; ++i) {
    ASSERT_EQ(line_reader_poll(pair.b, reader.buffer, &reader.count, LineSink::handler, 0), 0);
  }
  ASSERT_EQ(reader.count, 32767u);
  EXPECT_TRUE(LineSink::lines().empty());

  // The next poll only discards; the rest of the long line then arrives as a line of its own.
  EXPECT_EQ(line_reader_poll(pair.b, reader.buffer, &reader.count, LineSink::handler, 0), 0);
  // Dropping the text empties the buffer but keeps the connection: the result is 0, not -1.
  EXPECT_EQ(reader.count, 0u);
  EXPECT_TRUE(LineSink::lines().empty());
  EXPECT_EQ(line_reader_poll(pair.b, reader.buffer, &reader.count, LineSink::handler, 0), 0);
  EXPECT_EQ(LineSink::lines(), (std::vector<std::string>{"tail", "next"}));
}

TEST(LineReader, NothingToReadKeepsConnectionAndCloseEndsIt) {
  StreamPair pair;
  LineReader reader = {};
  LineSink::lines().clear();
  EXPECT_EQ(line_reader_poll(pair.b, reader.buffer, &reader.count, LineSink::handler, 0), 0);

  write_text(pair.a, "last\n");
  close(pair.a);
  // Keeps the destructor from closing the same number twice, which could hit a descriptor opened
  // since.
  pair.a = -1;
  // Text sent before the close is still delivered; only the following poll finds the end of the
  // stream and returns -1.
  EXPECT_EQ(line_reader_poll(pair.b, reader.buffer, &reader.count, LineSink::handler, 0), 0);
  EXPECT_EQ(LineSink::lines(), std::vector<std::string>{"last"});
  EXPECT_EQ(line_reader_poll(pair.b, reader.buffer, &reader.count, LineSink::handler, 0), -1);
}

TEST(LineReader, HardErrorEndsConnection) {
  LineReader reader = {};
  int fd = dup(0);
  close(fd);  // a descriptor that no longer exists
  EXPECT_EQ(line_reader_poll(fd, reader.buffer, &reader.count, LineSink::handler, 0), -1);
}
