#include "lobby/link_out.h"

#include "lobby/map_stream.h"

namespace {
SendQueue g_queues[LINK_COUNT];

bool valid_link(int link) { return link >= 0 && link < LINK_COUNT; }
}  // namespace

SendQueue* link_queue(int link) { return valid_link(link) ? &g_queues[link] : nullptr; }

net_socket link_socket(int link) {
  if (link == LINK_TO_HOST) return g_lobby.host_link;
  if (!valid_link(link) || !g_players.slots[link].in_use) return NET_NO_SOCKET;
  return g_players.slots[link].sock;
}

void link_vqueue_line(int link, const char* fmt, va_list ap) {
  if (!valid_link(link)) return;
  SendQueue* q = &g_queues[link];
  bool was_empty = send_queue_pending(q) == 0;
  send_queue_vline(q, fmt, ap);
  // A line on an idle link leaves at once when the socket has room; an error shows at
  // the next pump.
  if (was_empty) link_flush_now(link);
}

bool link_pump(int link) {
  net_socket sock = link_socket(link);
  if (sock == NET_NO_SOCKET) return true;
  SendQueue* q = &g_queues[link];
  map_stream_refill(link);
  if (send_queue_flush(sock, q) != 0) return false;
  map_stream_check_end(link);
  // A map in flight keeps at most its window in the queue; only other lines count
  // against the hard limit.
  return !send_queue_overdue(q, send_queue_hard_limit() + map_stream_window(), send_queue_stall_ms());
}

void link_flush_now(int link) {
  net_socket sock = link_socket(link);
  if (sock != NET_NO_SOCKET && valid_link(link)) send_queue_flush(sock, &g_queues[link]);
}

void link_forget(int link) {
  if (!valid_link(link)) return;
  map_stream_stop(link);
  send_queue_clear(&g_queues[link]);
}

int client_sendf(const char* fmt, ...) {
  if (g_lobby.host_link == NET_NO_SOCKET) return -1;
  va_list ap;
  va_start(ap, fmt);
  link_vqueue_line(LINK_TO_HOST, fmt, ap);
  va_end(ap);
  return 0;
}

void client_link_close() {
  link_forget(LINK_TO_HOST);
  if (g_lobby.host_link != NET_NO_SOCKET) net_close(g_lobby.host_link);
  g_lobby.host_link = NET_NO_SOCKET;
}
