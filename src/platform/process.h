#pragma once

// Starts a program with an argument array, never through a shell. program is the file
// to run (argv[0] is what the program sees as its name); workdir is the child's working
// directory. The child does not inherit the launcher's descriptors beyond standard output
// and error, reads standard input from the null device and runs in its own process group. Returns 0 with *pid set, or
// the native error number.
int process_spawn(const char* program, const char* const* argv, const char* workdir, int* pid);

// Windows only: starts program with the one-string command line exactly as given (the
// program splits it itself), in workdir, inheriting no handle. Same results as above.
int process_spawn_line(const char* program, const char* command_line, const char* workdir, int* pid);

// Checks without waiting whether the child has ended: 1 when it has (*exit_code is its
// code, 128+N when signal N ended it, 0 when the code cannot be read), 0 while it runs.
int process_poll(int pid, int* exit_code);
