#pragma once
// The window program: start-up, the frame loop, shutdown.

// Whole-program entry: handles the informational arguments, starts up, runs the frame
// loop, shuts down. Returns the process exit code.
int app_main(int argc, char** argv);

// Prints the usage text or the version for "--help"/"-h" and "--version" as the only
// argument; returns 1 when it did (the program then ends with exit code 0).
int cli_info_handle(int argc, char** argv);

// Start-up in its fixed order; 0 on success, 1 after the failure was shown to the user.
int startup_run(int argc, char** argv);

// The frame loop; returns when AppState.running becomes 0.
void frame_loop_run();
// One turn of the loop (events, jobs, a frame when something visible changed, the
// pause), for tests that step the loop.
void frame_loop_step();

// One frame's event drain, exposed for the event tests; returns how many events came.
int events_drain();

// Draws background, the current screen and the status bar (the frame's drawing without
// the overlays); also used by the busy frame the core presents while it blocks.
void frame_draw_screen();

// Applies where the core reported the player goes (the lobby, or back after leaving it)
// to the current screen.
void navigation_apply();

// Shutdown in its fixed order; the fonts, renderer and window are released last.
void shutdown_run();
