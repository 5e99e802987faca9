/*
 * Holds each connection that has not greeted to a time limit and a share per address. An arrival
 * is either seated in a player slot at once or put in g_waiting when its address already has its
 * share of strangers in seats. The tick then closes the strangers whose time is up, offers the
 * freed places to the queue and writes the summary line. The refusals and stranger closes made
 * along the way are added up in g_count, which the tick and the reset clear as a whole.
 */
#include "lobby/host_strangers.h"

#include <cstring>

#include "app/message_log.h"
#include "lobby/host_links.h"
#include "lobby/player_table.h"
#include "net/address_text.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
constexpr int WAITING_MAX = MAX_PLAYERS;

struct StrangerCount {
  uint32_t closed = 0;        // closes since the period began
  uint32_t period_start = 0;  // clock of the first close counted in this period
  bool full_logged = false;   // the room-full refusal was logged in this period
};
StrangerCount g_count;

struct Waiting {
  net_socket sock;
  char address[65];
  uint32_t since;
};
Waiting g_waiting[WAITING_MAX];  // in order of arrival
int g_waiting_count = 0;

void count_close() {
  if (g_count.closed == 0) g_count.period_start = clock_ms();
  ++g_count.closed;
}

void refuse(net_socket sock) {
  // It has no link yet: five bytes into a fresh socket's empty buffer.
  net_send_all(sock, "QUIT\n", 5);
  net_close(sock);
  count_close();
}

int oldest_stranger(uint32_t now) {
  int oldest = -1;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    if (!host_slot_is_stranger(k)) continue;
    // Ages are compared, not clock values, so the unsigned subtraction stays right when the clock
    // wraps: accepted at 0xFFFFFF00 and now 0x100 give an age of 512. On a tie the lower slot is
    // kept.
    if (oldest < 0 || now - g_players.slots[k].accepted_at > now - g_players.slots[oldest].accepted_at) {
      oldest = k;
    }
  }
  return oldest;
}

int strangers_from(const char* address) {
  int n = 0;
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    n += host_slot_is_stranger(k) && same_peer_source(g_players.slots[k].address, address) ? 1 : 0;
  }
  return n;
}

// Seats the connection, or refuses it when every seat holds a player.
void seat(net_socket sock, const char* address) {
  int k = slot_alloc();
  if (k < 0) {
    int oldest = oldest_stranger(clock_ms());
    if (oldest >= 0) {
      host_stranger_gone(oldest);
      k = slot_alloc();
    }
  }
  if (k < 0) {
    refuse(sock);
    if (!g_count.full_logged) chat_log_add("-- REJECTED: lobby full --");
    // refuse has just counted a close, so a period is running and the tick that ends it clears
    // this flag too.
    g_count.full_logged = true;
    return;
  }
  host_seat_connection(k, sock, address);
}

// Shifting instead of swapping keeps the order of arrival, so entry 0 stays the oldest. The socket
// is not closed here: the caller must seat or refuse it.
void forget_waiting(int i) {
  for (int j = i + 1; j < g_waiting_count; ++j) g_waiting[j - 1] = g_waiting[j];
  --g_waiting_count;
}

void wait_for_seat(net_socket sock, const char* address) {
  if (g_waiting_count == WAITING_MAX) {
    refuse(g_waiting[0].sock);
    forget_waiting(0);
  }
  Waiting& w = g_waiting[g_waiting_count++];
  w.sock = sock;
  text_copy(w.address, sizeof w.address, address);
  w.since = clock_ms();
}

void serve_waiting(uint32_t now) {
  for (int i = 0; i < g_waiting_count;) {
    // A copy, because forget_waiting writes the next entry over this one. For the same reason i
    // moves on only when the entry stays.
    Waiting w = g_waiting[i];
    if (now - w.since >= STRANGER_GREETING_MS) {
      forget_waiting(i);
      refuse(w.sock);
    } else if (strangers_from(w.address) < STRANGERS_PER_ADDRESS) {
      forget_waiting(i);
      seat(w.sock, w.address);
    } else {
      ++i;
    }
  }
}

void close_silent_slots(uint32_t now) {
  for (int k = 0; k < MAX_PLAYERS; ++k) {
    const PlayerSlot& s = g_players.slots[k];
    // A zero accepted_at is taken as no start time, so the greeting limit does not apply to that
    // slot.
    if (!host_slot_is_stranger(k) || s.accepted_at == 0) continue;
    if (now - s.accepted_at >= STRANGER_GREETING_MS) host_stranger_gone(k);
  }
}
}  // namespace

bool host_slot_is_stranger(int k) {
  if (k < 0 || k >= MAX_PLAYERS) return false;
  const PlayerSlot& s = g_players.slots[k];
  return s.in_use && !s.is_local && !s.greeted && s.sock != NET_NO_SOCKET;
}

void host_stranger_arrived(net_socket sock, const char* address) {
  if (strangers_from(address) >= STRANGERS_PER_ADDRESS) {
    wait_for_seat(sock, address);
  } else {
    seat(sock, address);
  }
}

void host_stranger_gone(int k) {
  if (!host_slot_is_stranger(k)) return;
  host_release_slot(k);
  count_close();
}

void host_strangers_tick() {
  uint32_t now = clock_ms();
  // Silent strangers go first, so a place they free can be taken by a waiting connection in the
  // same tick.
  close_silent_slots(now);
  serve_waiting(now);
  if (g_count.closed == 0 || now - g_count.period_start < STRANGER_SUMMARY_MS) return;
  chat_log_add("-- %u connection%s closed before greeting in the last minute --", g_count.closed,
               g_count.closed == 1 ? "" : "s");
  g_count = StrangerCount();
}

void host_strangers_reset() {
  // Waiting sockets belong to no slot, so releasing the slots does not close them.
  for (int i = 0; i < g_waiting_count; ++i) net_close(g_waiting[i].sock);
  g_waiting_count = 0;
  g_count = StrangerCount();
}
