#include "platform/win32/wake_event_win32.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<HANDLE> g_console{nullptr};

// A socket tied to the event: the news generation at which a read last found it empty (0:
// not empty), and the wait after which its read was last passed over.
struct EmptyMark {
  SOCKET socket;
  uint64_t generation;
  uint64_t passed_in_wait;
};
constexpr int kMarks = 128;
std::mutex g_marks_lock;
EmptyMark g_marks[kMarks];
int g_mark_count = 0;
uint64_t g_generation = 1;
uint64_t g_waits = 0;

EmptyMark* mark_of(SOCKET s) {
  for (int i = 0; i < g_mark_count; ++i) {
    if (g_marks[i].socket == s) return &g_marks[i];
  }
  return nullptr;
}

void forget_mark(SOCKET s) {
  EmptyMark* m = mark_of(s);
  if (m) *m = g_marks[--g_mark_count];
}

void add_mark(SOCKET s) {
  forget_mark(s);
  // A full table only means reads that are always made.
  if (g_mark_count < kMarks) g_marks[g_mark_count++] = EmptyMark{s, 0, 0};
}
}  // namespace

HANDLE wake_event() {
  // Manual reset: the waiter clears it before the frame reads its sockets, so news that
  // comes while they are read sets it again for the next wait.
  static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void wake_event_set() {
  HANDLE event = wake_event();
  if (event) SetEvent(event);
}

bool wake_event_watch_socket(SOCKET s) {
  HANDLE event = wake_event();
  // FD_WRITE comes only after a send found the socket full, so a queue waiting for room
  // wakes the window as soon as it can go on.
  if (event && WSAEventSelect(s, event, FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE) == 0) {
    std::lock_guard<std::mutex> hold(g_marks_lock);
    add_mark(s);
    return true;
  }
  u_long nonblocking = 1;
  return ioctlsocket(s, FIONBIO, &nonblocking) == 0;
}

void wake_event_unwatch_socket(SOCKET s) {
  WSAEventSelect(s, nullptr, 0);
  wake_event_forget_socket(s);
}

void wake_event_forget_socket(SOCKET s) {
  std::lock_guard<std::mutex> hold(g_marks_lock);
  forget_mark(s);
}

void wake_event_wait_ended(bool news) {
  std::lock_guard<std::mutex> hold(g_marks_lock);
  ++g_waits;
  if (news) ++g_generation;
}

void wake_event_news() {
  std::lock_guard<std::mutex> hold(g_marks_lock);
  ++g_generation;
}

bool wake_event_skip_read(const SOCKET* sockets, int n) {
  std::lock_guard<std::mutex> hold(g_marks_lock);
  for (int i = 0; i < n; ++i) {
    const EmptyMark* m = mark_of(sockets[i]);
    // Found empty before the last news, or already passed over since the last wait: a
    // caller that asks again without waiting gets a real read.
    if (!m || m->generation != g_generation || m->passed_in_wait == g_waits) return false;
  }
  for (int i = 0; i < n; ++i) mark_of(sockets[i])->passed_in_wait = g_waits;
  return n > 0;
}

void wake_event_found(SOCKET s, bool empty) {
  std::lock_guard<std::mutex> hold(g_marks_lock);
  EmptyMark* m = mark_of(s);
  if (!m) return;
  m->generation = empty ? g_generation : 0;
  m->passed_in_wait = g_waits;  // no pass before the next wait
}

void wake_event_watch_console(HANDLE console_input) { g_console = console_input; }

HANDLE wake_event_console() { return g_console; }
