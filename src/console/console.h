#pragma once
#include "app/console_print.h"

// Console mode: the terminal the program was started from, beside the window.
void console_start();
void console_poll();
void console_auto_ready();
void console_stop();  // restores the terminal; safe to call more than once


// Applies "host exe [args]" or "join address[:port] exe" and "-name NAME" to the
// settings and the console requests.
void command_line_apply(int argc, char** argv);

// "rooms [seconds]": prints the rooms on the local network and returns the exit code;
// -1 when the command line is not that command.
int rooms_command_run(int argc, char** argv);
