#pragma once

// Prints to the console (only while it is attached) and flushes. Control characters in
// the formatted text, which may carry names chosen by other players, are shown as "?" so
// that no peer can drive the terminal; line feeds stay. The lobby prints its arrivals
// and departures through it, so it sits below the subsystems.
void console_print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
