/*
 * Runs the whole program in order and turns each outcome into the exit code.
 */
#include "app/app_state.h"
#include "console/console.h"
#include "window/app_window.h"
#include "platform/quit_signal.h"

int app_main(int argc, char** argv) {
  if (cli_info_handle(argc, argv)) return 0;
  int rooms_exit = rooms_command_run(argc, argv);
  // Zero or more ends the program here; a negative result continues.
  if (rooms_exit >= 0) return rooms_exit;
  quit_signal_install();
  if (startup_run(argc, argv) != 0) return 1;
  frame_loop_run();
  shutdown_run();
  return g_app.exit_code;
}
