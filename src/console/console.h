#pragma once

// Console mode: the terminal the program was started from, beside the window.
void console_start();
void console_poll();
void console_auto_ready();
void console_stop();  // restores the terminal; safe to call more than once

// Prints to the console (only while it is attached) and flushes. Control characters in
// the formatted text, which may carry names chosen by other players, are shown as "?" so
// that no peer can drive the terminal; line feeds stay.
void console_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Applies "host exe [args]" or "join address[:port] exe" and "-name NAME" to the
// settings and the console requests.
void command_line_apply(int argc, char** argv);
