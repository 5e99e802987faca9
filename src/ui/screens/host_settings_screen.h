#pragma once

// HOST_CFG: the lobby and game ports, the room password and a manual public address.
void draw_host_settings_screen();
