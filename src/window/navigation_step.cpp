#include "app/app_state.h"
#include "app/navigation.h"
#include "window/app_window.h"
#include "irc/irc_ops.h"
#include "ui/screens/join_settings_screen.h"

void navigation_apply() {
  switch (place_take()) {
    case PLACE_LOBBY: g_app.screen = LOBBY; break;
    case PLACE_LEFT:
      // A room joined or hosted from the IRC lobby leads back there while the channel
      // is still joined; otherwise the player lands on the menu.
      g_app.screen = (g_app.return_to_irc && irc_in_channel()) ? IRC_LOBBY : MENU;
      g_app.return_to_irc = 0;
      break;
    case PLACE_PASSWORD_REFUSED:
      g_app.screen = JOIN_CFG;
      join_form_mark_password();
      break;
    case PLACE_STAY: break;
  }
}
