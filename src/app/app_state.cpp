/*
 * Defines the shared program state and names screens for the status bar.
 */
#include "app/app_state.h"

AppState g_app;

const char* screen_status_name(Screen screen, int hosting) {
  switch (screen) {
    case MENU: return "MENU";
    case HOST_CFG: return "HOST/CFG";
    case JOIN_CFG: return "JOIN/CFG";
    case LOBBY: return hosting ? "HOSTING/LOBBY" : "CLIENT/LOBBY";
    case IRC_CFG: return "IRC/CFG";
    case IRC_LOBBY: return "IRC";
  }
  // Reached by values without a case, such as 4.
  return "MENU";
}
