/*
 * Drains the SDL queue once per turn of the frame loop and turns events into shared state. Mouse
 * position and clicks are left in g_app for the drawing code, which runs later in the same turn;
 * the loop clears the click flags before each drain. Keys pass through a fixed chain of handlers,
 * from the path entry and the credits to the screen, the control commands and the focused field,
 * so the order of the tests in key_down decides who gets a key.
 */
#include <SDL.h>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "app/window_size.h"
#include "window/app_window.h"
#include "irc/chat_commands.h"
#include "platform/quit_signal.h"
#include "ui/chat_inputs.h"
#include "ui/path_entry.h"
#include "ui/screens/args_editor.h"
#include "ui/screens/screen_input.h"
#include "ui/text_entry.h"

namespace {
// Control+C/V/X/A/M, and Control+0 for the window's own size; false for any other combination, which falls through.
bool control_command(SDL_Keycode key) {
  switch (key) {
    case SDLK_c: clip_copy(); return true;
    case SDLK_v: clip_paste(); return true;
    case SDLK_x: clip_cut(); return true;
    case SDLK_a: clip_select_all(); return true;
    case SDLK_0:
    case SDLK_KP_0: SDL_SetWindowSize(g_app.window, kPictureW, kPictureH); return true;
    case SDLK_m:
      g_app.matrix_fx = !g_app.matrix_fx;
      status_set("%s", g_app.matrix_fx ? "MATRIX FX: ON  (press Ctrl+M to turn off)"
                                       : "MATRIX FX: OFF");
      return true;
    default: return false;
  }
}

bool editing_key(SDL_Keycode key) {
  TextKey text;
  switch (key) {
    case SDLK_BACKSPACE: text = KEY_BACKSPACE; break;
    case SDLK_DELETE: text = KEY_DELETE; break;
    case SDLK_LEFT: text = KEY_LEFT; break;
    case SDLK_RIGHT: text = KEY_RIGHT; break;
    case SDLK_HOME: text = KEY_HOME; break;
    case SDLK_END: text = KEY_END; break;
    default: return false;
  }
  if (g_focus.field) text_key(text);
  // Reported as used even without a focused field, so these keys end here either way.
  return true;
}

// Return on a screen without a chat input of its own still sends from a chat input
// that has the focus; any other field just gives the focus up.
void return_key() {
  const ScreenInput& in = screen_input(g_app.screen);
  if (in.return_key) {
    in.return_key();
  } else if (g_focus.field == g_lobby_chat_input) {
    lobby_chat_submit(g_lobby_chat_input, g_show_irc_channel);
  } else if (g_focus.field == g_irc_chat_input) {
    irc_chat_submit(g_irc_chat_input);
  } else if (g_focus.field) {
    focus_drop();
  }
}

// The editor over the lobby closes first, then the focus goes, then the screen's own.
void escape_key() {
  if (args_editor_escape()) return;
  if (g_focus.field) {
    focus_drop();
    return;
  }
  const ScreenInput& in = screen_input(g_app.screen);
  if (in.escape) in.escape();
}

// Offers the key to one handler after another; moving a step changes which of them wins when
// several could use the same key.
void key_down(const SDL_Keysym& keysym) {
  SDL_Keycode key = keysym.sym;
  if (path_entry_key(key)) return;
  // While the credits are shown they swallow every key that gets this far, and three of them close
  // the overlay.
  if (g_app.credits_shown) {
    if (key == SDLK_RETURN || key == SDLK_ESCAPE || key == SDLK_SPACE) g_app.credits_shown = 0;
    return;
  }
  bool control = (keysym.mod & KMOD_CTRL) != 0;
  const ScreenInput& in = screen_input(g_app.screen);
  // The screen sees the key first, but its answer counts only after the control commands, so a
  // Ctrl+C that the screen used still copies.
  bool used = in.key && in.key(key, control);
  if (control && control_command(key)) return;
  if (used) return;
  if (editing_key(key)) return;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
    return_key();
  } else if (key == SDLK_ESCAPE) {
    escape_key();
  } else if (key == SDLK_TAB) {
    if (in.tab) in.tab();
  }
}

void wheel(int dy) {
  if (path_entry_wheel(dy)) return;
  if (args_editor_wheel(dy)) return;
  const ScreenInput& in = screen_input(g_app.screen);
  if (in.wheel) in.wheel(dy);
}

void mouse_button_down(const SDL_MouseButtonEvent& button) {
  if (button.button == SDL_BUTTON_LEFT) {
    g_app.clicked = 1;
    // The focus goes before drawing; a field under the pointer takes it back when it is drawn and
    // sees the click, as ui_value_field does. A click elsewhere leaves no focus.
    focus_drop();
  } else if (button.button == SDL_BUTTON_RIGHT) {
    g_app.right_clicked = 1;
  } else {
    return;
  }
  g_app.mouse_x = button.x;
  g_app.mouse_y = button.y;
}

void handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: g_app.running = 0; break;
    case SDL_KEYDOWN: key_down(event.key.keysym); break;
    case SDL_TEXTINPUT:
      // Typed text arrives as an event separate from the key press, so it needs its own check for
      // the credits.
      if (!g_app.credits_shown) text_insert(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      g_app.mouse_x = event.motion.x;
      g_app.mouse_y = event.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN: mouse_button_down(event.button); break;
    case SDL_MOUSEBUTTONUP:
      // Ends the drag in both logs wherever the pointer is, so releasing outside a log also stops
      // its selection.
      if (event.button.button == SDL_BUTTON_LEFT) {
        chat_log.selection.dragging = 0;
        irc_log.selection.dragging = 0;
      }
      break;
    case SDL_WINDOWEVENT:
      // SDL sends this for resizes by the user and by SDL_SetWindowSize alike, so Ctrl+0 updates
      // the settings too.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        g_settings.window_w = event.window.data1;
        g_settings.window_h = event.window.data2;
      }
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports the opposite sign; negating it gives the handlers one direction.
      wheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
      break;
    default: break;
  }
}
}  // namespace

int events_drain() {
  SDL_Event event;
  int count = 0;
  while (SDL_PollEvent(&event)) {
    handle_event(event);
    ++count;
  }
  if (quit_signal_pending()) g_app.running = 0;
  return count;
}
