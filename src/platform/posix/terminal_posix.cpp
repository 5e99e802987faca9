#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"

namespace {
termios g_saved;
bool g_raw = false;
bool g_ended_input = false;
// A byte at a time, up to a line's end: what follows it is left unread. Keys come slowly
// enough that the extra reads cost nothing.
int read_terminal_line(char* out, int size) {
  int used = 0;
  while (used < size) {
    ssize_t n = read(STDIN_FILENO, out + used, 1);
    if (n <= 0) break;
    char c = out[used++];
    if (c == '\r' || c == '\n') break;
  }
  return used;
}
}  // namespace

void terminal_input_begin() {
  if (g_raw || !isatty(STDIN_FILENO)) return;
  if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
  termios raw = g_saved;
  // Keys arrive one at a time and unechoed; Ctrl+C still raises SIGINT so the program
  // quits through its normal shutdown.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) g_raw = true;
}

int terminal_input_read(char* out, int size) {
  if (g_ended_input) return -1;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int r = poll(&p, 1, 0);
  if (r <= 0) return 0;
  if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return 0;
  if (g_raw) return read_terminal_line(out, size);
  ssize_t n = read(STDIN_FILENO, out, static_cast<size_t>(size));
  if (n > 0) return static_cast<int>(n);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  // A terminal in this mode reads 0 only when nothing is waiting; anywhere else 0 is the end.
  if (n == 0 && g_raw) return 0;
  g_ended_input = true;
  return -1;
}

bool terminal_input_is_tty() { return g_raw; }

void terminal_input_end() {
  if (!g_raw) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  g_raw = false;
}
