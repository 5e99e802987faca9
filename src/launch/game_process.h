#pragma once

// Starts the game from its command line in the working directory (empty: the launcher's
// own). Windows executables go through the Wine runner. Returns true with the process id,
// or false after reporting the failure.
bool game_process_start(const char* command_line, const char* workdir, int* pid);

// Without waiting: true once the game has ended, with its exit code.
bool game_process_ended(int pid, int* code);
