// Game launch operations that do nothing until the launch is built.
#include "launch/launch_ops.h"

void launch_game() {}
void watch_game_exit() {}
