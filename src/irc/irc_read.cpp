#include <cstring>

#include "app/message_log.h"
#include "irc/irc_session.h"

namespace {
// Hands every complete line to the handler and keeps the unterminated rest at the start of
// the buffer. Stops early when a line ended the session (ERROR, exhausted nick).
void split_and_handle() {
  char* buf = g_irc.recv_buf;
  int start = 0;
  for (int i = 0; i < g_irc.recv_len; ++i) {
    if (buf[i] != '\n') continue;
    buf[i] = '\0';
    if (i > start && buf[i - 1] == '\r') buf[i - 1] = '\0';
    if (buf[start] != '\0') {
      irc_handle_line(buf + start);
      if (g_irc.socket == NET_NO_SOCKET) return;
    }
    start = i + 1;
  }
  int rest = g_irc.recv_len - start;
  std::memmove(buf, buf + start, static_cast<size_t>(rest));
  g_irc.recv_len = rest;
  buf[rest] = '\0';
}
}  // namespace

int irc_read_lines() {
  int ready = 0;
  if (net_poll_readable(&g_irc.socket, 1, &ready) <= 0 || !ready) return 1;
  int free_space = IRC_RECV_SIZE - 1 - g_irc.recv_len;
  if (free_space < 1) {
    // 8191 bytes without a line feed: no IRC line is that long, drop them and start afresh.
    g_irc.recv_len = 0;
    free_space = IRC_RECV_SIZE - 1;
  }
  int would_block = 0;
  int got = net_recv(g_irc.socket, g_irc.recv_buf + g_irc.recv_len, free_space, &would_block);
  if (got < 0 && would_block) return 1;
  if (got <= 0) {
    irc_log_add("!! disconnected from IRC");
    irc_disconnect();
    return 0;
  }
  g_irc.recv_len += got;
  g_irc.recv_buf[g_irc.recv_len] = '\0';
  split_and_handle();
  return g_irc.socket != NET_NO_SOCKET;
}
