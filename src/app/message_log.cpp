#include "app/message_log.h"
#include "app/redraw.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/text_mask.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/text_copy.h"

namespace {
char g_chat_rows[128][160];
// An IRC row holds a whole server line (510 bytes) with the sender in front of it.
constexpr int IRC_ROW_WIDTH = 640;
char g_irc_rows[256][IRC_ROW_WIDTH];

LogObserver g_observers[4];
int g_observer_count = 0;

// When TALVEX_LOG names a file, every log line is also appended there so a player can
// send it along with a report, and tests can read what the program said.
FILE* log_copy_file() {
  static bool opened = false;
  static FILE* file = nullptr;
  if (!opened) {
    opened = true;
    const char* path = std::getenv("TALVEX_LOG");
    if (path && *path) file = file_open(path, "a");
  }
  return file;
}

void copy_to_log_file(const MessageLog* log, const char* raw) {
  FILE* f = log_copy_file();
  if (!f) return;
  // Names and chat come from peers: the file shows their control bytes as '?'.
  char text[IRC_ROW_WIDTH];
  text_copy(text, sizeof text, raw);
  text_mask_controls(text, false);
  std::tm local{};
  int millis = 0;
  local_time_now(&local, &millis);
  std::fprintf(f, "%02d:%02d:%02d.%03d [%s] %s\n", local.tm_hour, local.tm_min, local.tm_sec,
               millis, log->name, text);
  std::fflush(f);
}

char* slot(MessageLog* log, int i) {
  return log->lines + static_cast<long>((log->oldest + i) % log->capacity) * log->width;
}

__attribute__((format(printf, 2, 0))) void log_vadd(MessageLog* log, const char* fmt, va_list ap) {
  char buf[IRC_ROW_WIDTH];
  std::vsnprintf(buf, static_cast<size_t>(log->width), fmt, ap);
  buf[log->width - 1] = '\0';
  log_append(log, buf);
}
}  // namespace

MessageLog chat_log = {&g_chat_rows[0][0], 128, 160, 0, 0, {}, "chat"};
MessageLog irc_log = {&g_irc_rows[0][0], 256, IRC_ROW_WIDTH, 0, 0, {}, "irc"};

void log_append(MessageLog* log, const char* text) {
  char* dst;
  if (log->count < log->capacity) {
    dst = slot(log, log->count);
    log->count++;
  } else {
    dst = slot(log, 0);  // the oldest row becomes the newest
    log->oldest = (log->oldest + 1) % log->capacity;
  }
  text_copy(dst, static_cast<size_t>(log->width), text);
  copy_to_log_file(log, dst);
  for (int i = 0; i < g_observer_count; ++i) g_observers[i](log, dst);
  redraw_request();
}

void log_clear(MessageLog* log) {
  log->count = 0;
  log->oldest = 0;
  redraw_request();
}

void log_add_observer(LogObserver observer) {
  if (g_observer_count < 4) g_observers[g_observer_count++] = observer;
}

void chat_log_add(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  log_vadd(&chat_log, fmt, ap);
  va_end(ap);
}

void irc_log_add(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  log_vadd(&irc_log, fmt, ap);
  va_end(ap);
}
