#pragma once

// Launch arguments composed from the schema's entries.
// An entry is personal when its type is "client" (any case): personal arguments stay on
// this machine; all other entries make the shared arguments that the host sends to every
// player (g_lobby.shared_args).

// Composed personal arguments; read by the game launch.
extern char personal_args[8192];

struct ArgEntry;
bool args_entry_is_personal(const ArgEntry* entry);

// The composed text of the personal (personal = 1) or shared (0) entries, cut to fit
// size bytes with its terminator.
void compose_args(char* out, int size, int personal);

// g_lobby.game_mode from the schema entry whose id is "game_mode": its chosen option's
// label, else its value.
void update_game_mode();

// Resets the choices of that kind and empties the text composed from them; the shared
// kind also empties the game mode and, on the host, sends the change to every player.
void clear_params(int personal);

// Composes the entries of one kind into its argument text, as the editor's APPLY does:
// shared ones into g_lobby.shared_args with the game mode (sent on by the host), personal
// ones into personal_args; leaves the status text. Closing the editor is the caller's.
void apply_args(int personal);

