#pragma once
// The game lobby screen's small rules, apart from the drawing so they can be checked on
// their own.
#include "ui/theme.h"

typedef struct _TTF_Font TTF_Font;

// The shared-arguments heading for a role and lock; only a locked client reads only.
const char* args_heading(int hosting, int args_locked);
int args_read_only(int hosting, int args_locked);

// The ping column of a player row: its text and which colour it takes.
enum PingShade { PING_LOCAL, PING_WAITING, PING_GOOD, PING_FAIR, PING_BAD };
PingShade ping_column(int viewer_hosts, int is_local, int ping_ms, char* text, int size);

Rgb team_colour(int team);
const char* team_name(int team);  // "Blue", "Red", "Green", "Brown", else ""

// A player runs another executable than the room: both known and different in any case.
int exe_differs(const char* room_exe, const char* player_exe);

// Cuts an address line until it is narrower than limit pixels, ending it in "..."; a text
// of 4 characters or fewer stays. Returns 1 when it cut.
int shorten_to_fit(TTF_Font* font, char* text, int limit);

// SEND .MAP's check of a chosen path: null when it may be sent, else the refusal line for
// the chat log written into out.
const char* map_send_refusal(const char* path, char* out, int size);
