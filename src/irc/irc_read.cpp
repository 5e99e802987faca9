#include <cstdint>
#include <cstring>

#include "app/message_log.h"
#include "irc/irc_link.h"
#include "irc/irc_session.h"

namespace {
// A line's length without its LF: up to 8191 bytes of tags (with the '@' and the space
// after them), then at most 511 bytes with the CR, so 512 with the LF.
bool line_fits(const char* line, size_t length) {
  size_t tags = 0;
  if (length > 0 && line[0] == '@') {
    const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
    tags = space ? static_cast<size_t>(space - line) + 1 : length;
    if (tags > static_cast<size_t>(IRC_TAGS_MAX)) return false;
  }
  return length - tags <= static_cast<size_t>(IRC_LINE_MAX - 1);
}

constexpr size_t LONGEST_LINE = IRC_TAGS_MAX + IRC_LINE_MAX - 1;

// What one frame takes from the server: a flood of short lines costs a log row or a table
// lookup each, so lines are counted as well as bytes; the rest waits for the next frame.
constexpr int LINES_PER_FRAME = 512;
constexpr int BYTES_PER_FRAME = 64 * 1024;
constexpr int READS_PER_FRAME = 64;
int g_lines_handled = 0;

void report_dropped() { irc_log_add("!! dropped a server line longer than IRC allows"); }

void handle(char* line, size_t length) {
  if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
  // A zero byte inside the line simply ends the text the handler sees.
  if (line[0] == '\0') return;
  g_lines_handled++;
  irc_handle_line(line);
}
}  // namespace

void irc_take_bytes(const char* bytes, int n) {
  for (int used = 0; used < n;) {
    if (g_irc.skipping_long_line) {
      const char* lf = static_cast<const char*>(std::memchr(bytes + used, '\n', static_cast<size_t>(n - used)));
      if (!lf) return;
      used = static_cast<int>(lf - bytes) + 1;
      g_irc.skipping_long_line = 0;
      continue;
    }
    int room = IRC_RECV_SIZE - 1 - g_irc.recv_len;
    int take = n - used < room ? n - used : room;
    std::memcpy(g_irc.recv_buf + g_irc.recv_len, bytes + used, static_cast<size_t>(take));
    g_irc.recv_len += take;
    used += take;
    int start = 0;
    for (;;) {
      char* begin = g_irc.recv_buf + start;
      size_t held = static_cast<size_t>(g_irc.recv_len - start);
      char* lf = static_cast<char*>(std::memchr(begin, '\n', held));
      if (!lf) break;
      size_t length = static_cast<size_t>(lf - begin);
      *lf = '\0';
      start += static_cast<int>(length) + 1;
      if (!line_fits(begin, length)) {
        report_dropped();
      } else {
        handle(begin, length);
      }
      // A line may end the session (ERROR, an exhausted nick); what follows is not for us.
      if (g_irc.state == IRC_OFFLINE) {
        g_irc.recv_len = 0;
        return;
      }
    }
    int rest = g_irc.recv_len - start;
    if (start > 0 && rest > 0) std::memmove(g_irc.recv_buf, g_irc.recv_buf + start, static_cast<size_t>(rest));
    g_irc.recv_len = rest;
    if (static_cast<size_t>(rest) > LONGEST_LINE) {
      // Never cut and read as two lines: the rest of this one is skipped up to its end.
      report_dropped();
      g_irc.recv_len = 0;
      g_irc.skipping_long_line = 1;
    }
  }
}

int irc_read_lines() {
  g_lines_handled = 0;
  int taken = 0;
  for (int round = 0; round < READS_PER_FRAME && taken < BYTES_PER_FRAME; ++round) {
    int lines_left = LINES_PER_FRAME - g_lines_handled;
    if (lines_left <= 0) break;
    char chunk[4096];
    // A handled line is at least two bytes: reading no more than that never overshoots.
    int want = 2 * lines_left < static_cast<int>(sizeof chunk) ? 2 * lines_left : static_cast<int>(sizeof chunk);
    int got = irc_link_read(chunk, want);
    if (got == 0) return 1;
    if (got < 0) {
      irc_connection_lost("the server closed the connection", false);
      return 0;
    }
    taken += got;
    irc_take_bytes(chunk, got);
    if (g_irc.socket == NET_NO_SOCKET || g_irc.state == IRC_OFFLINE) return 0;
  }
  return 1;
}
