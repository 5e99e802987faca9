// Frames drawn only on change lose nothing: after the same events, the frame left on
// screen equals the one a draw-every-frame loop shows.
#include <ctime>

#include "app/message_log.h"
#include "app/redraw.h"
#include "app/settings.h"
#include "window/app_window.h"
#include "window/frame_change.h"
#include "lobby/player_table.h"
#include "ui_fixture.h"

namespace {
class FrameChange : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    settings_reset_defaults();
    clock_set_fake(10000);  // a fixed caret phase
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    frame_change_reset();
    frame_change_force_always(false);
  }
  void TearDown() override {
    frame_change_force_always(false);
    table_init();
    log_clear(&chat_log);
    UiFixture::TearDown();
  }

  static void push_click(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void push_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
  }

  // Steps the loop on change until it settles, then compares with a frame drawn anyway.
  // A wall-clock second passing between the two is a change of its own: try again.
  static void expect_nothing_lost(const char* what) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      time_t second = std::time(nullptr);
      for (int i = 0; i < 3; ++i) frame_loop_step();
      std::vector<Uint32> on_change = frame();
      frame_change_force_always(true);
      frame_loop_step();
      frame_change_force_always(false);
      std::vector<Uint32> every_time = frame();
      if (std::time(nullptr) != second) continue;
      EXPECT_TRUE(on_change == every_time) << what;
      return;
    }
  }
};

TEST_F(FrameChange, NothingVisibleIsLost) {
  frame_loop_step();
  expect_nothing_lost("first frame");
  push_click(450, 180);  // the IRC button switches screens while the frame draws
  expect_nothing_lost("menu -> IRC settings");
  push_click(200, 197);  // focus the nick field
  frame_loop_step();
  push_text("Neo");
  expect_nothing_lost("typing");
  clock_advance_fake(500);  // the caret blinks
  expect_nothing_lost("caret blink");
  status_set("%s", "a status with no event");
  expect_nothing_lost("status");
  g_app.screen = LOBBY;  // a lobby table change nobody announced
  frame_loop_step();
  g_players.slots[0].in_use = 1;
  snprintf(g_players.slots[0].name, sizeof g_players.slots[0].name, "%s", "Zed");
  expect_nothing_lost("player table");
  chat_log_add("%s", "a chat line");
  expect_nothing_lost("chat line");
}

TEST_F(FrameChange, IdleFramesAreNotDrawn) {
  FrameChangeInputs in{};
  in.wall_second = 5;
  in.now_ms = 1000;
  EXPECT_TRUE(frame_change_due(in));  // the first frame
  EXPECT_FALSE(frame_change_due(in));
  in.now_ms = 1499;
  EXPECT_FALSE(frame_change_due(in));  // no caret shown: its phase does not matter
  in.caret_shown = 1;
  EXPECT_TRUE(frame_change_due(in));
  in.now_ms = 1500;
  EXPECT_TRUE(frame_change_due(in));  // blink
  EXPECT_FALSE(frame_change_due(in));
  in.wall_second = 6;
  EXPECT_TRUE(frame_change_due(in));  // the clock's second
  in.had_events = 1;
  EXPECT_TRUE(frame_change_due(in));
  in.had_events = 0;
  EXPECT_TRUE(frame_change_due(in));  // the frame after input settles what it changed
  EXPECT_FALSE(frame_change_due(in));
  in.visible = 42;
  EXPECT_TRUE(frame_change_due(in));
  in.animating = 1;
  EXPECT_TRUE(frame_change_due(in));
  EXPECT_TRUE(frame_change_due(in));
  in.animating = 0;
  EXPECT_FALSE(frame_change_due(in));
  redraw_request();
  EXPECT_TRUE(frame_change_due(in));
  EXPECT_FALSE(frame_change_due(in));
}
// An idle window may wait for news, but never past the next frame that would show
// something: the clock's next second, the caret's next blink; nothing while anything moves.
TEST_F(FrameChange, AQuietWaitEndsWhenTheNextFrameIsDue) {
  FrameChangeInputs idle{};
  idle.wall_second = 5;
  idle.now_ms = 1000;
  frame_change_due(idle);
  frame_change_due(idle);  // settled, nothing asked for
  struct Case {
    const char* what;
    int caret_shown, animating, wall_millis;
    uint32_t now_ms;
    uint32_t expected;
  } cases[] = {
      {"idle: the whole cap", 0, 0, 100, 1000, 250},
      {"the clock's second turns first", 0, 0, 900, 1000, 100},
      {"the caret blinks first", 1, 0, 100, 1380, 120},
      {"the second before the blink", 1, 0, 950, 1100, 50},
      {"an animation runs", 0, 1, 100, 1000, 0},
  };
  for (const Case& c : cases) {
    FrameChangeInputs in = idle;
    in.caret_shown = c.caret_shown;
    in.animating = c.animating;
    in.wall_millis = c.wall_millis;
    in.now_ms = c.now_ms;
    EXPECT_EQ(frame_change_quiet_ms(in, 250), c.expected) << c.what;
  }
  redraw_request();
  EXPECT_EQ(frame_change_quiet_ms(idle, 250), 0u) << "a redraw asked for";
  frame_change_due(idle);
  idle.had_events = 1;
  frame_change_due(idle);
  idle.had_events = 0;
  EXPECT_EQ(frame_change_quiet_ms(idle, 250), 0u) << "the frame after input settles it";
}
}  // namespace
