#pragma once
#include "ui/kit.h"

// The join screen's "LAN GAMES" list in the box: a caption and one row per room heard on
// the local network (as many as fit); a click on a row fills the form's address and port.
void draw_lan_games(const Box& box);
