#pragma once
#include <termios.h>

#include <string>

// Appends what arrives on fd to *seen until it holds needle or timeout_ms passed; true
// when needle was seen.
bool read_until(int fd, std::string* seen, const std::string& needle, int timeout_ms);

// The ICANON and ECHO bits of the terminal on the other side of a pseudo-terminal master.
tcflag_t pty_line_modes(int master);
