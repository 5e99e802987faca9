/*
 * Maps each screen to a constant table of handlers, so the window can pass on keys and wheel turns
 * without knowing the screens. The three settings forms share one table, and a null slot means the
 * screen has no handler for that event.
 */
#include "ui/screens/screen_input.h"

#include "ui/screens/irc_lobby_screen.h"
#include "ui/screens/lobby_screen.h"
#include "ui/screens/menu_screen.h"
#include "ui/screens/settings_forms.h"

namespace {
const ScreenInput kMenu = {menu_screen_key, nullptr, nullptr, nullptr, nullptr};
const ScreenInput kSettingsForm = {nullptr, nullptr, settings_form_escape, nullptr, nullptr};
const ScreenInput kLobby = {nullptr, lobby_screen_return, nullptr, lobby_screen_tab,
                            lobby_screen_wheel};
const ScreenInput kIrcLobby = {nullptr, irc_lobby_screen_return, nullptr, irc_lobby_screen_tab,
                               irc_lobby_screen_wheel};
}  // namespace

const ScreenInput& screen_input(Screen screen) {
  switch (screen) {
    case MENU: return kMenu;
    case HOST_CFG:
    case JOIN_CFG:
    case IRC_CFG: return kSettingsForm;
    case LOBBY: return kLobby;
    case IRC_LOBBY: return kIrcLobby;
  }
  // A value outside the enumerators gets the menu's table, so the returned reference is always
  // valid.
  return kMenu;
}
