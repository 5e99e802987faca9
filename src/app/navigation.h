#pragma once

// Where the player goes after a lobby operation. The core only reports it; the window
// layer turns it into a screen in the same frame (a room left from the IRC lobby leads
// back there, any other leads to the menu).
enum LobbyPlace {
  PLACE_STAY = 0,  // nothing to report
  PLACE_LOBBY,     // hosting started or a connection to a host stands
  PLACE_LEFT,      // the lobby ended for this player
  PLACE_PASSWORD_REFUSED,  // the host refused the room password: back to the join form
};

void place_report(LobbyPlace place);
// The last report since the previous call, or PLACE_STAY; clears it.
LobbyPlace place_take();
