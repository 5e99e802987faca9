// The frame loop's event handling: real SDL events pushed into the queue and drained.
#include "app/message_log.h"
#include "window/app_window.h"
#include "irc/chat_commands.h"
#include "args/args_state.h"
#include "ui/chat_inputs.h"
#include "ui/screens/args_editor.h"
#include "ui/screens/irc_lobby_screen.h"
#include "ui_fixture.h"

namespace {
// Each test drives the loop as SDL would: an event goes into the real queue, events_drain()
// handles it, and the effect is read back from the globals. Those globals outlive a single test,
// so scroll offsets and the args editor are reset on both sides of it.
class UiEvents : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Events left over from start-up or an earlier test would otherwise be handled together with
    // this test's first one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    irc_lobby_rooms_scroll_reset();
    args_editor_reset();
    chat_log.scroll_back = irc_log.scroll_back = 0;
  }
  void TearDown() override {
    // SetUp here resets only the offsets, not the lines, while the wheel test's clamps at 5 and 3
    // need logs that start empty.
    log_clear(&chat_log);
    log_clear(&irc_log);
    chat_log.scroll_back = irc_log.scroll_back = 0;
    irc_lobby_rooms_scroll_reset();
    args_editor_reset();
    UiFixture::TearDown();
  }

  // The queue is drained before returning, so callers can check the result at once. SDL copies the
  // event on push, so a local is enough.
  static void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    events_drain();
  }
  // The pointer is stored first because the drain picks the scrolled area from it.
  static void wheel(int x, int y, int dy) {
    g_app.mouse_x = x;
    g_app.mouse_y = y;
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = dy;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
    events_drain();
  }
  static void fill_log(MessageLog* log, int n) {
    for (int i = 0; i < n; ++i) log_append(log, "line");
  }
};
}  // namespace

TEST_F(UiEvents, QuitRequestStopsTheLoop) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  events_drain();
  EXPECT_EQ(g_app.running, 0);
}

TEST_F(UiEvents, ControlMTogglesMatrixOnAnyScreen) {
  g_app.screen = JOIN_CFG;
  key(SDLK_m, KMOD_LCTRL);
  EXPECT_EQ(g_app.matrix_fx, 1);
  EXPECT_STREQ(g_status_line, "MATRIX FX: ON  (press Ctrl+M to turn off)");
  g_app.screen = MENU;
  key(SDLK_m, KMOD_RCTRL);
  EXPECT_EQ(g_app.matrix_fx, 0);
  EXPECT_STREQ(g_status_line, "MATRIX FX: OFF");
  key(SDLK_m);  // without Control: nothing
  EXPECT_EQ(g_app.matrix_fx, 0);
}

TEST_F(UiEvents, EscapeDropsFocusThenLeavesConfigScreen) {
  char field[16] = "";
  g_app.screen = JOIN_CFG;
  g_focus.field = field;
  key(SDLK_ESCAPE);
  EXPECT_EQ(g_focus.field, nullptr);
  EXPECT_EQ(g_app.screen, JOIN_CFG);
  key(SDLK_ESCAPE);
  EXPECT_EQ(g_app.screen, MENU);
  g_app.screen = LOBBY;
  key(SDLK_ESCAPE);
  EXPECT_EQ(g_app.screen, LOBBY);
}

// Each press closes one layer. Focus survives the first and goes with the editor on the second,
// and the config screen stays, unlike the plain case where Escape returns to MENU.
TEST_F(UiEvents, EscapeClosesPickerThenEditor) {
  char field[16] = "";
  g_app.screen = HOST_CFG;
  open_args_editor(0);
  open_bit_picker(0);
  g_focus.field = field;
  key(SDLK_ESCAPE);
  EXPECT_FALSE(bit_picker_open());
  EXPECT_TRUE(args_editor_open());
  EXPECT_EQ(g_focus.field, field);
  key(SDLK_ESCAPE);
  EXPECT_FALSE(args_editor_open());
  EXPECT_EQ(g_focus.field, nullptr);
  EXPECT_EQ(g_app.screen, HOST_CFG);
}

TEST_F(UiEvents, ReturnAndTabFocusTheChatInput) {
  g_app.screen = LOBBY;
  // Nonzero values are planted so that a reset by the focusing key would show.
  g_focus.caret = 3;
  g_focus.selected = 1;
  key(SDLK_RETURN);
  EXPECT_EQ(g_focus.field, g_lobby_chat_input);
  EXPECT_EQ(g_focus.capacity, 160);
  EXPECT_EQ(g_focus.caret, 3);  // caret and selection untouched
  EXPECT_EQ(g_focus.selected, 1);
  g_app.screen = IRC_LOBBY;
  key(SDLK_TAB);
  EXPECT_EQ(g_focus.field, g_irc_chat_input);
  // HOST_CFG gives Enter no chat input to focus, so the key only drops the current focus.
  char other[16] = "";
  g_app.screen = HOST_CFG;
  g_focus.field = other;
  key(SDLK_KP_ENTER);
  EXPECT_EQ(g_focus.field, nullptr);
}

TEST_F(UiEvents, CreditsSwallowKeysUntilClosed) {
  g_app.credits_shown = 1;
  g_app.screen = JOIN_CFG;
  key(SDLK_m, KMOD_LCTRL);
  key(SDLK_ESCAPE);
  EXPECT_EQ(g_app.matrix_fx, 0);
  EXPECT_EQ(g_app.credits_shown, 0);
  EXPECT_EQ(g_app.screen, JOIN_CFG);  // the Escape only closed the overlay
}

TEST_F(UiEvents, WheelFollowsScreenAndPointer) {
  fill_log(&chat_log, 5);
  fill_log(&irc_log, 3);
  g_app.screen = LOBBY;
  // Offsets run 0+4=4, then 4+4=8 held at 5, then 5-9=-4 held at 0.
  wheel(100, 100, 4);
  EXPECT_EQ(chat_log.scroll_back, 4);
  wheel(100, 100, 4);
  EXPECT_EQ(chat_log.scroll_back, 5);  // never above count
  wheel(100, 100, -9);
  EXPECT_EQ(chat_log.scroll_back, 0);

  g_app.screen = IRC_LOBBY;
  struct Case {
    int x, y, dy, rooms, irc;
  } cases[] = {
      {563, 50, -2, 2, 0},   // top-left corner of the rooms panel
      {887, 349, 1, 1, 0},   // bottom-right corner
      {888, 349, 2, 1, 2},   // just outside: the IRC log
      {700, 350, 5, 1, 3},   // below the panel; clamped to count
      {700, 200, 5, 0, 3},   // rooms offset never below 0
  };
  // The rows share running offsets, so their order matters. A negative dy raises the rooms offset
  // (0+2=2, then 2-1=1) but lowers a log's; in the fourth row the log goes 2+5=7, held at 3.
  for (const Case& c : cases) {
    wheel(c.x, c.y, c.dy);
    EXPECT_EQ(irc_lobby_rooms_scroll(), c.rooms) << c.x << "," << c.y;
    EXPECT_EQ(irc_log.scroll_back, c.irc) << c.x << "," << c.y;
  }

  // An open editor takes the wheel before the screen below it: 0+1+3=4, then 4-9 is held at 0, and
  // the IRC log keeps its 3.
  open_args_editor(0);
  wheel(100, 100, -1);
  wheel(100, 100, -3);
  EXPECT_EQ(args_editor_scroll(), 4);
  wheel(100, 100, 9);
  EXPECT_EQ(args_editor_scroll(), 0);
  EXPECT_EQ(irc_log.scroll_back, 3);
}

TEST_F(UiEvents, LeftPressClicksAndDropsFocusReleaseEndsDrag) {
  char field[16] = "";
  g_focus.field = field;
  // Both flags are set by hand to tell press from release: the press must leave them alone.
  chat_log.selection.dragging = irc_log.selection.dragging = 1;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 321;
  e.button.y = 123;
  SDL_PushEvent(&e);
  events_drain();
  EXPECT_EQ(g_app.clicked, 1);
  EXPECT_EQ(g_app.right_clicked, 0);
  EXPECT_EQ(g_focus.field, nullptr);
  EXPECT_EQ(g_app.mouse_x, 321);
  EXPECT_EQ(g_app.mouse_y, 123);
  EXPECT_EQ(chat_log.selection.dragging, 1);
  // The event still carries the left button from the press. Release and right press are queued
  // together, so one drain has to handle both in order.
  e.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  SDL_PushEvent(&e);
  events_drain();
  EXPECT_EQ(g_app.right_clicked, 1);
  EXPECT_EQ(chat_log.selection.dragging, 0);
  EXPECT_EQ(irc_log.selection.dragging, 0);
}
