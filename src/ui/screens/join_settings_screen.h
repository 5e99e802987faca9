#pragma once

// JOIN_CFG: the host's address in either family, the ports, and CONNECT.
void draw_join_settings_screen();
