#pragma once
#include <cstdint>

#include "platform/socket.h"

// Lobby operations called from the frame loop, the screens and console mode.
void host_start();
void client_connect();
void lobby_poll();
void args_sync_tick();
void ping_round();
void lobby_shutdown();
// The game lobby's leave button: a room hosted from the IRC lobby is withdrawn from the
// channels and from the own list, the lobby ends and the player is reported gone (back to
// the IRC lobby while its channel is joined, else to the menu).
void lobby_leave();
void toggle_ready();
void force_start();

// Hosting.
// The public-address answer came after the lobby opened: the own row, the table and the
// room's announcement take it.
void host_public_address_arrived();
// Accepts what waits on the listener, at most HOST_ACCEPTS_PER_FRAME connections a
// frame: a storm of connections must not hold an honest one in the backlog for long, nor
// hold up the frame.
constexpr int HOST_ACCEPTS_PER_FRAME = 16;
void host_accept(net_socket listener);
void host_handle_line(int32_t slot_index, char* line);
// Asks for the table to go to every player; host_table_flush sends it, once, at the end
// of the host's frame (or before a launch, which must follow the latest table).
void broadcast_table();
void host_table_flush();
// Client: the host was reached at a public address (not on the player's own network).
bool lobby_reached_over_public();
// Client: the address typed or chosen to reach the host, of the family the join uses.
const char* lobby_join_target();
// A new lobby: the warnings said once per lobby may be said again.
void host_warnings_reset();
void broadcast_map();
void send_args_to_slot(int slot_index);
// Sends the argument lock, the shared arguments and the game mode to every player.
void broadcast_args();
// Starts the match: the host's start is held once while some player's files differ.
// announce, when given, is logged only once the match really starts.
void start_launch(const char* announce = nullptr);
// Host: the match starts when every player is ready.
void launch_when_all_ready();
void kick_player(int slot_index);
void set_team(int team);
void switch_executable();
// The game lobby's chat input: one chat line, and the "/alert" command.
void send_chat(const char* text);
void send_alert();

// Joining. client_connect checks the target and starts the join; the lookup and the
// connect then go on from the frame loop (client_connect_poll, called by lobby_poll).
bool client_connect_pending();
void client_connect_poll();
void client_connect_cancel();
void client_handle_line(int32_t context, char* line);
// A new connection: what the last host sent counts no more against the next one.
void client_lines_reset();
void leave_room(const char* reason);
// The host refused the password: the room is left as above, and the player goes back to
// the join form to type it again.
void leave_room_password_refused();
void send_hello();
// The public-address answer came after HELLO went without it: HELLO again, with it.
void client_public_address_arrived();
