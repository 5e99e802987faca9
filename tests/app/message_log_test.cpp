#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/message_log.h"
#include "app/status_line.h"

TEST(MessageLog, FullLogDropsOldestAndKeepsCount) {
  log_clear(&chat_log);
  for (int i = 0; i < 129; ++i) chat_log_add("line %d", i);
  EXPECT_EQ(chat_log.count, 128);
  EXPECT_STREQ(chat_log.row(0), "line 1");
  EXPECT_STREQ(chat_log.row(127), "line 128");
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
