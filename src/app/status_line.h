#pragma once

// The one short result text shown in the status bar; 256 bytes, starts as "READY.".
extern char g_status_line[256];

void status_set(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Sees every text status_set stores (console mode prints the status line through it).
// One observer; a later call replaces it, nullptr removes it.
typedef void (*StatusObserver)(const char* text);
void status_set_observer(StatusObserver observer);
