// The frame loop's wall-clock second, read from the system's own clock: it must agree
// with the C library's time() (the Windows clock counts from 1601 in 100 ns steps).
#include <gtest/gtest.h>

#include <ctime>

#include "platform/local_time.h"

TEST(WallClock, SecondAgreesWithTheCLibrary) {
  int64_t before = static_cast<int64_t>(std::time(nullptr));
  int64_t second = wall_clock_second();
  int64_t after = static_cast<int64_t>(std::time(nullptr));
  EXPECT_GE(second, before);
  EXPECT_LE(second, after + 1);  // time() may read a coarse clock a tick behind
}
