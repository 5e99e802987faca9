#pragma once
#include <cstddef>

// "[screen] status" as the status bar shows it, cut to size - 1 bytes.
void status_bar_compose(char* out, size_t size);

// The bar at the bottom of the window: screen name, status line and the local time.
void status_bar_draw();
