#pragma once

// Standard input as a console: a terminal is switched to key-at-a-time input without
// echo (the program echoes itself), a pipe or file is read as it comes. Nothing here
// ever blocks.
void terminal_input_begin();

// Reads the bytes waiting right now: the count (0 when none), -1 at end of input. From a
// terminal it stops after a line's end, so keys typed after a command that ends the
// program stay in the terminal for the shell.
int terminal_input_read(char* out, int size);

// True while standard input is a terminal in key-at-a-time mode.
bool terminal_input_is_tty();

// Puts the terminal back as it was; safe to call more than once and from any exit path.
void terminal_input_end();
