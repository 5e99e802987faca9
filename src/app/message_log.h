#pragma once

struct LineSelection {
  int anchor = -1;
  int first = -1;
  int last = -1;
  int dragging = 0;
};

// A bounded scroll-back of fixed-width text rows, oldest first. The rows are a ring: a
// full log overwrites its oldest row in place, so a flood of lines costs one row each.
struct MessageLog {
  char* lines;  // capacity rows of width bytes
  int capacity;
  int width;
  int count;
  int scroll_back;
  LineSelection selection;
  const char* name;  // "chat" or "irc", used by the TALVEX_LOG copy
  int oldest = 0;    // where row 0 is stored

  // Row i counted from the oldest one kept, as the screens and the selection count them.
  const char* row(int i) const { return lines + static_cast<long>((oldest + i) % capacity) * width; }
};

extern MessageLog chat_log;  // 128 rows of 160 bytes
extern MessageLog irc_log;   // 256 rows of 640 bytes

void chat_log_add(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void irc_log_add(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Appends an already formatted text (cut to the row width).
void log_append(MessageLog* log, const char* text);

// count := 0; the rows need not be erased. Clearing does not touch scroll_back.
void log_clear(MessageLog* log);

// Observers see every appended row after it is stored (console mode prints the chat
// log through one). At most a few are registered; the order is registration order.
typedef void (*LogObserver)(const MessageLog* log, const char* text);
void log_add_observer(LogObserver observer);
