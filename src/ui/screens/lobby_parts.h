#pragma once
// The sections of the game lobby screen, drawn in this order by draw_lobby_screen, and
// the state they keep across frames.
#include <cstdint>

struct LobbyScreenState {
  uint32_t copy_notice_until = 0;  // the host's copy hint shows until then; 0 = none
  int copy_notice_family = 0;      // 4 or 6: which address was copied last
  int kick_menu_slot = -1;         // player whose kick menu is open
  int kick_menu_x = 0;
  int kick_menu_y = 0;
};
extern LobbyScreenState g_lobby_screen;

void lobby_players_panel();
// One player's row at y: name, "(!)", ping, team square, ready box, and for the own row
// the team picker. Everything one row shows is drawn from here.
void draw_player_row(int index, int y);
void lobby_info_panel();
void lobby_bottom_row();
void lobby_kick_menu();

// The DISCONNECT button's leaving: withdraws an IRC room, ends the lobby, goes back.
void lobby_leave_button_action();
