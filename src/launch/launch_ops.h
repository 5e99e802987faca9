#pragma once

void launch_game();
void watch_game_exit();
