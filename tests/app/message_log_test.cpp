/*
 * Checks the fixed-size text buffers behind chat, IRC and the status line: lines added past the
 * end push out the oldest, and text that is too long is cut. The logs are globals, so the log
 * tests clear them before they count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/message_log.h"
#include "app/status_line.h"

TEST(MessageLog, FullLogDropsOldestAndKeepsCount) {
  // Rows stay oldest first however often the log went round, and a clear starts over.
  for (int added : {129, 128 * 3 + 5, 3}) {
    log_clear(&chat_log);
    for (int i = 0; i < added; ++i) chat_log_add("line %d", i);
    int kept = added < 128 ? added : 128;
    ASSERT_EQ(chat_log.count, kept);
    for (int r = 0; r < kept; ++r) {
      ASSERT_EQ(std::string(chat_log.row(r)), "line " + std::to_string(added - kept + r)) << added << " row " << r;
    }
  }
}

TEST(MessageLog, LongTextIsCutToRowWidth) {
  log_clear(&chat_log);
  std::string text(200, 'x');
  chat_log_add("%s", text.c_str());
  EXPECT_EQ(std::strlen(chat_log.row(0)), 159u);
  log_clear(&irc_log);
  std::string long_irc(700, 'y');
  irc_log_add("%s", long_irc.c_str());
  EXPECT_EQ(std::strlen(irc_log.row(0)), 639u);
}

TEST(StatusLine, KeepsAtMost255Bytes) {
  std::string text(300, 's');
  status_set("%s", text.c_str());
  EXPECT_EQ(std::strlen(g_status_line), 255u);
}
