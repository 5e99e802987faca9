// Settings operations that keep the defaults until the settings file is built.
#include "app/settings.h"

Settings g_settings = {"DUKE", "duke3d_w32.exe", "", "DukePlayer", "", "6667", "23514", "23513",
                       "23514", "", "", 4, "", 0, "", 0, "", ""};

void settings_reset_defaults() {}
void config_load() {}
void config_save() {}
void command_line_apply(int, char**) {}
void sanitize_player_name() {}
void sanitize_irc_nick(char*) {}
