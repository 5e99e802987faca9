#include <SDL.h>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/status_line.h"
#include "window/app_window.h"
#include "irc/chat_commands.h"
#include "platform/quit_signal.h"
#include "ui/chat_inputs.h"
#include "ui/path_entry.h"
#include "ui/screens/args_editor.h"
#include "ui/screens/irc_lobby_screen.h"
#include "ui/screens/menu_screen.h"
#include "ui/text_entry.h"

namespace {
const int kChatInputCapacity = kChatInputSize;

bool is_letter(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z; }

int clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// Control+C/V/X/A/M; false for any other combination, which falls through.
bool control_command(SDL_Keycode key) {
  switch (key) {
    case SDLK_c: clip_copy(); return true;
    case SDLK_v: clip_paste(); return true;
    case SDLK_x: clip_cut(); return true;
    case SDLK_a: clip_select_all(); return true;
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
  return true;
}

void submit_lobby_chat() { lobby_chat_submit(g_lobby_chat_input, g_show_irc_channel); }
void submit_irc_chat() { irc_chat_submit(g_irc_chat_input); }

void chat_return(char* input, void (*submit)()) {
  if (g_focus.field == input) {
    submit();
  } else {
    focus_chat_input(input, kChatInputCapacity);
  }
}

void return_key() {
  if (g_app.screen == LOBBY) {
    chat_return(g_lobby_chat_input, submit_lobby_chat);
  } else if (g_app.screen == IRC_LOBBY) {
    chat_return(g_irc_chat_input, submit_irc_chat);
  } else if (g_focus.field == g_lobby_chat_input) {
    submit_lobby_chat();
  } else if (g_focus.field == g_irc_chat_input) {
    submit_irc_chat();
  } else if (g_focus.field) {
    focus_drop();
  }
}

void escape_key() {
  if (bits_open) {
    bits_open = 0;
  } else if (editor_open) {
    editor_open = 0;
    focus_drop();
  } else if (g_focus.field) {
    focus_drop();
  } else if (g_app.screen == HOST_CFG || g_app.screen == JOIN_CFG || g_app.screen == IRC_CFG) {
    g_app.screen = MENU;
  }
}

void tab_key() {
  if (g_app.screen == LOBBY) focus_chat_input(g_lobby_chat_input, kChatInputCapacity);
  if (g_app.screen == IRC_LOBBY) focus_chat_input(g_irc_chat_input, kChatInputCapacity);
}

void key_down(const SDL_Keysym& keysym) {
  SDL_Keycode key = keysym.sym;
  if (path_entry_key(key)) return;
  if (g_app.credits_shown) {
    if (key == SDLK_RETURN || key == SDLK_ESCAPE || key == SDLK_SPACE) g_app.credits_shown = 0;
    return;
  }
  bool control = (keysym.mod & KMOD_CTRL) != 0;
  if (g_app.screen == MENU && is_letter(key)) credits_code_key(static_cast<char>(key));
  if (control && control_command(key)) return;
  if (g_app.screen == MENU && is_letter(key) && !control) return;
  if (editing_key(key)) return;
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
    return_key();
  } else if (key == SDLK_ESCAPE) {
    escape_key();
  } else if (key == SDLK_TAB) {
    tab_key();
  }
}

bool pointer_in_rooms_panel() {
  return g_app.mouse_x >= 563 && g_app.mouse_x <= 887 && g_app.mouse_y >= 50 &&
         g_app.mouse_y <= 349;
}

void scroll_log(MessageLog* log, int dy) {
  log->scroll_back = clamp(log->scroll_back + dy, 0, log->count);
}

void wheel(int dy) {
  if (path_entry_wheel(dy)) return;
  if (editor_open) {
    editor_scroll = editor_scroll - dy < 0 ? 0 : editor_scroll - dy;
  } else if (g_app.screen == LOBBY) {
    scroll_log(&chat_log, dy);
  } else if (g_app.screen == IRC_LOBBY) {
    if (pointer_in_rooms_panel()) {
      rooms_scroll = rooms_scroll - dy < 0 ? 0 : rooms_scroll - dy;
    } else {
      scroll_log(&irc_log, dy);
    }
  }
}

void mouse_button_down(const SDL_MouseButtonEvent& button) {
  if (button.button == SDL_BUTTON_LEFT) {
    g_app.clicked = 1;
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
      if (!g_app.credits_shown) text_insert(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      g_app.mouse_x = event.motion.x;
      g_app.mouse_y = event.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN: mouse_button_down(event.button); break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) {
        chat_log.selection.dragging = 0;
        irc_log.selection.dragging = 0;
      }
      break;
    case SDL_MOUSEWHEEL:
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
