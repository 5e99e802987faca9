// Line-oriented sending and receiving on non-blocking sockets, and the bounded connect wait.
#include "net/socket_io.h"

#include <cstdio>
#include <cstring>

#include "app/window_hooks.h"
#include "platform/sleep.h"

namespace {

constexpr int SEND_RETRY_LIMIT = 50;  // consecutive 2 ms would-block sleeps before giving up
constexpr int SEND_RETRY_SLEEP_MS = 2;
constexpr uint32_t READER_CAPACITY = sizeof(LineReader::buffer) - 1;
constexpr int CONNECT_SLICE_MS = 100;

}  // namespace

int net_send_all(net_socket sock, const char* bytes, int length) {
  if (sock == NET_NO_SOCKET || length < 0 || (length > 0 && !bytes)) return -1;
  int sent = 0;
  int retries = 0;
  while (sent < length) {
    int blocked = 0;
    int r = net_send(sock, bytes + sent, length - sent, &blocked);
    if (r > 0) {
      sent += r;
      retries = 0;
      continue;
    }
    if (r == 0 || !blocked || retries >= SEND_RETRY_LIMIT) return -1;
    platform_sleep_ms(SEND_RETRY_SLEEP_MS);
    ++retries;
  }
  return 0;
}

int net_format_line(char* line, int irc_line, const char* fmt, va_list ap) {
  // Buffer sizes and bounds are those of the two protocols: 600/597 for IRC, 24576/24574
  // for the lobby. The bound leaves room for the line end.
  const int bound = irc_line ? 597 : 24574;
  const int longest = bound - 1;
  int n = std::vsnprintf(line, static_cast<size_t>(bound), fmt, ap);
  if (n < 0) return -1;
  if (n > longest) n = longest;
  for (int i = 0; i < n; ++i) {
    if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
  }
  if (irc_line) line[n++] = '\r';
  line[n++] = '\n';
  return n;
}

int net_vsendf_line(net_socket sock, int irc_line, const char* fmt, va_list ap) {
  if (sock == NET_NO_SOCKET) return -1;
  char line[24576];
  int n = net_format_line(line, irc_line, fmt, ap);
  if (n < 0) return -1;
  return net_send_all(sock, line, n);
}

int net_sendf(net_socket sock, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = net_vsendf_line(sock, 0, fmt, ap);
  va_end(ap);
  return r;
}

void line_reader_split(char* buffer, uint32_t* count, LineHandler handler, int32_t context) {
  uint32_t held = *count;
  if (held > READER_CAPACITY) held = READER_CAPACITY;
  buffer[held] = '\0';
  uint32_t start = 0;
  while (start < held) {
    char* lf = static_cast<char*>(std::memchr(buffer + start, '\n', held - start));
    if (!lf) break;
    uint32_t end = static_cast<uint32_t>(lf - buffer);
    buffer[end] = '\0';
    if (end > start && buffer[end - 1] == '\r') buffer[end - 1] = '\0';
    // A zero byte inside the line simply ends the text the handler sees.
    if (buffer[start] != '\0' && handler) handler(context, buffer + start);
    start = end + 1;
  }
  uint32_t rest = held - start;
  if (start > 0 && rest > 0) std::memmove(buffer, buffer + start, rest);
  *count = rest;
  buffer[rest] = '\0';
}

int line_reader_poll(net_socket sock, char* buffer, uint32_t* count, LineHandler handler,
                     int32_t context) {
  if (*count >= READER_CAPACITY) {
    // A full buffer without a line feed: drop the oversized line and read again next time.
    *count = 0;
    buffer[0] = '\0';
    return 0;
  }
  uint32_t free_space = READER_CAPACITY - *count;
  int blocked = 0;
  int r = net_recv(sock, buffer + *count, static_cast<int>(free_space), &blocked);
  if (r == 0) return -1;
  if (r < 0) return blocked ? 0 : -1;
  *count += static_cast<uint32_t>(r);
  line_reader_split(buffer, count, handler, context);
  return 0;
}

int net_wait_connect(net_socket sock, int timeout_ms, int* error_code) {
  int elapsed = 0;
  do {
    int slice = timeout_ms - elapsed;
    if (slice > CONNECT_SLICE_MS) slice = CONNECT_SLICE_MS;
    if (slice < 0) slice = 0;
    int r = net_connect_wait(sock, slice, error_code);
    if (r != 0) return r > 0 ? 1 : 0;
    window_pump_events();
    elapsed += slice;
  } while (elapsed < timeout_ms);
  if (error_code) *error_code = net_code_timed_out();
  return 0;
}
