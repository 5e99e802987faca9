#pragma once
#include <cstdio>

// The user's settings. Only player_name, exe_path, maps_dir, irc_nick, irc_tls and the
// window's size persist (launcher.cfg); everything else starts from its default at each run.
struct Settings {
  char player_name[24];
  char exe_path[260];
  char maps_dir[260];
  char irc_nick[32];
  char irc_server[64];
  char irc_port[16];
  char host_lobby_port[16];
  char game_port[16];
  char join_lobby_port[16];
  char join_ipv4[64];
  char join_ipv6[96];
  int join_family;
  char join_password[64];
  int room_password_on;
  char room_password[64];
  int override_ip_on;
  char override_ipv4[64];
  char override_ipv6[96];
  int window_w;  // the window's size at the last run; 0 for none kept
  int window_h;
  int irc_tls;  // IRC over TLS in effect; TALVEX_IRC_TLS (1/0) sets it at start
  // A variable sets this run's value only: launcher.cfg keeps the stored choice, unless the
  // player changed the setting during the run.
  int irc_tls_stored;  // what launcher.cfg said (or the default)
  int irc_tls_forced;  // the value TALVEX_IRC_TLS set, -1 when it set none
};

extern Settings g_settings;

// Puts every field back to its default (the IRC server and port come from
// TALVEX_IRC_SERVER / TALVEX_IRC_PORT when those are set).
void settings_reset_defaults();

// launcher.cfg in the settings folder (the working folder when portable). Saving writes a temporary file beside it and
// renames it into place, so a failed save leaves the previous file untouched.
void config_load();
void config_save();

// The reading and writing halves of the two above, on an open stream.
void config_load_from_stream(FILE* file);
int config_write_to_stream(FILE* file);  // 0, or -1 when writing failed
// One line of launcher.cfg (at most 511 bytes, modified in place).
void config_apply_line(char* line);

// TALVEX_IRC_TLS, when set to 1 or 0, over whatever the defaults or launcher.cfg said.
void settings_apply_tls_environment();
// The TLS switch as launcher.cfg is to keep it.
int settings_irc_tls_to_store();

void sanitize_player_name();
void sanitize_irc_nick(char* nick32);
