/*
 * Waits for expected terminal output in short polls, and reads a pseudo-terminal's line modes
 * through its slave side.
 */
#include "support/terminal_io.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

// The search covers all of *seen, so a needle split over two reads is found, and one already there
// returns true without reading.
bool read_until(int fd, std::string* seen, const std::string& needle, int timeout_ms) {
  for (int waited = 0; seen->find(needle) == std::string::npos && waited < timeout_ms;
       waited += 10) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char buf[512];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    seen->append(buf, static_cast<size_t>(n));
  }
  return seen->find(needle) != std::string::npos;
}

tcflag_t pty_line_modes(int master) {
  termios t{};
  int fd = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (fd < 0) return static_cast<tcflag_t>(-1);
  tcgetattr(fd, &t);
  close(fd);
  return t.c_lflag & (ICANON | ECHO);
}
