#include <cstdint>

#include "app/message_log.h"
#include "irc/irc_session.h"

namespace {
void handle_split_line(int32_t, char* line) {
  // A line may end the session (ERROR, an exhausted nick); what follows it is not for us.
  if (g_irc.socket != NET_NO_SOCKET) irc_handle_line(line);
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
  uint32_t held = static_cast<uint32_t>(g_irc.recv_len + got);
  line_reader_split(g_irc.recv_buf, &held, handle_split_line, 0);
  if (g_irc.socket == NET_NO_SOCKET) {
    g_irc.recv_len = 0;
    g_irc.recv_buf[0] = '\0';
    return 0;
  }
  g_irc.recv_len = static_cast<int>(held);
  return 1;
}
