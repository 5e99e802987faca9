// The chat cue's turns: at most one cue per half second, alternating between the two
// channels; a silent cue (no notify.mp3 here) still takes its turn.
#include <gtest/gtest.h>

#include "window/sound.h"
#include "platform/clock.h"

namespace {
TEST(SoundCue, ChatCueTurnsAlternateAndAreRateLimited) {
  sound_close_all();
  clock_set_fake(1000);
  sound_chat_play();
  EXPECT_EQ(sound_chat_channel_last(), 0);
  clock_set_fake(1200);
  sound_chat_play();  // within 500 ms of the last cue: nothing, not even a turn
  clock_set_fake(1450);
  sound_chat_play();
  EXPECT_EQ(sound_chat_channel_last(), 0);
  clock_set_fake(1600);
  sound_chat_play();
  EXPECT_EQ(sound_chat_channel_last(), 1);
  clock_set_fake(2200);
  sound_chat_play();
  EXPECT_EQ(sound_chat_channel_last(), 0);
  clock_use_real();
  sound_close_all();
}
}  // namespace
