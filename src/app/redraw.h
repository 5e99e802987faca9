#pragma once

// The window draws a frame only when something visible changed. Anything that changes
// what the screens show outside the window's own events (a log line, the status, a
// lobby or IRC table) asks for the next frame to be drawn.
void redraw_request();
// 1 when a redraw was asked for since the last call; clears the request.
int redraw_take();
// 1 when a redraw is asked for and not yet taken.
int redraw_pending();
