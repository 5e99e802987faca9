#pragma once
#include <cstddef>

#include "app/console_print.h"

// Console mode: the terminal the program was started from, beside the window.
void console_start();
void console_poll();
void console_auto_ready();
void console_stop();  // restores the terminal; safe to call more than once


// Applies "host exe [args]" or "join address[:port] exe" and "-name NAME" to the
// settings and the console requests, or an invite link alone to the settings and the
// window's join request. False when an invite link was refused: error then says what
// was refused, and nothing was applied.
bool command_line_apply(int argc, char** argv, char* error = nullptr, size_t error_size = 0);
// What the last command line asked for and could not be done (a map not found), as a
// chat-log line; empty when nothing. Console mode shows it under its banner.
const char* command_line_notice();

// "rooms [seconds]": prints the rooms on the local network and returns the exit code;
// -1 when the command line is not that command.
int rooms_command_run(int argc, char** argv);
