// Bringing back a connection that was lost without the player asking, and noticing a
// silent one: growing delays by the app clock, a PING after a long silence.
#include <cstdlib>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/redraw.h"
#include "app/status_line.h"
#include "irc/irc_connect_steps.h"
#include "irc/irc_session.h"
#include "lobby/player_table.h"
#include "platform/clock.h"

namespace {
const uint32_t DELAYS_MS[] = {5000, 10000, 20000, 40000, 80000, 120000};
constexpr int DELAY_COUNT = sizeof DELAYS_MS / sizeof DELAYS_MS[0];
constexpr uint32_t SILENCE_PING_MS = 120000;
constexpr uint32_t PING_REPLY_MS = 240000;
// A session this long proves the server worth a quick return; a server that welcomes and
// drops sooner is retried with growing delays.
constexpr uint32_t SESSION_PROVEN_MS = 60000;
int g_shown_seconds = -1;

// TALVEX_IRC_RETRY_MS replaces the first delay (the others keep their ratio to it), so that
// tests with real processes see a reconnection without waiting for minutes.
uint32_t delay_ms(int step) {
  static long first = [] {
    const char* text = std::getenv("TALVEX_IRC_RETRY_MS");
    long v = text ? std::strtol(text, nullptr, 10) : 0;
    return v > 0 ? v : 0L;
  }();
  uint32_t base = DELAYS_MS[step < DELAY_COUNT ? step : DELAY_COUNT - 1];
  if (first == 0) return base;
  return static_cast<uint32_t>(static_cast<uint64_t>(base) * static_cast<uint64_t>(first) / DELAYS_MS[0]);
}

// Only while the IRC lobby, or a room hosted from it, is open.
bool player_wants_irc() {
  return g_irc.auto_reconnect && (g_app.screen == IRC_LOBBY || (g_lobby.hosting && g_app.return_to_irc));
}

void show_countdown(uint32_t now) {
  int seconds = static_cast<int>((g_irc.reconnect_at_ms - now + 999) / 1000);
  if (seconds == g_shown_seconds) return;
  g_shown_seconds = seconds;
  status_set("IRC: OFFLINE, reconnecting in %d s (attempt %d)", seconds, g_irc.reconnect_step);
}
}  // namespace

void irc_connection_lost(const char* why, bool send_quit) {
  irc_log_add("!! disconnected from IRC: %s", why);
  if (g_irc.state >= IRC_WELCOMED && clock_ms() - g_irc.welcomed_ms >= SESSION_PROVEN_MS) g_irc.reconnect_step = 0;
  irc_close_session(send_quit);
  redraw_request();
  g_irc.reconnecting = g_irc.auto_reconnect;
  irc_plan_reconnect();
  if (g_irc.reconnect_at_ms == 0) status_set("IRC: disconnected");
}

void irc_plan_reconnect() {
  if (!g_irc.reconnecting) return;
  if (!player_wants_irc()) {
    g_irc.reconnecting = 0;
    g_irc.reconnect_at_ms = 0;
    return;
  }
  uint32_t wait = delay_ms(g_irc.reconnect_step);
  g_irc.reconnect_step++;
  uint32_t now = clock_ms();
  g_irc.reconnect_at_ms = now + wait;
  if (g_irc.reconnect_at_ms == 0) g_irc.reconnect_at_ms = 1;
  irc_log_add("-- reconnecting in %u s (attempt %d) --", (wait + 999) / 1000, g_irc.reconnect_step);
  g_shown_seconds = -1;
  show_countdown(now);
}

void irc_reconnect_poll() {
  if (g_irc.reconnect_at_ms == 0) return;
  if (!player_wants_irc()) {
    g_irc.reconnecting = 0;
    g_irc.reconnect_at_ms = 0;
    return;
  }
  uint32_t now = clock_ms();
  if (static_cast<int32_t>(g_irc.reconnect_at_ms - now) > 0) {
    show_countdown(now);
    return;
  }
  g_irc.reconnect_at_ms = 0;
  irc_log_add("-- reconnect attempt %d --", g_irc.reconnect_step);
  irc_reconnect_now();
}

int irc_reconnect_seconds_left() {
  if (g_irc.reconnect_at_ms == 0) return -1;
  int32_t left = static_cast<int32_t>(g_irc.reconnect_at_ms - clock_ms());
  return left <= 0 ? 0 : (left + 999) / 1000;
}

void irc_keepalive_poll() {
  uint32_t now = clock_ms();
  if (g_irc.ping_sent_ms == 0) {
    if (now - g_irc.last_line_ms < SILENCE_PING_MS) return;
    irc_sendf("PING :talvex");
    g_irc.ping_sent_ms = now;
    if (g_irc.ping_sent_ms == 0) g_irc.ping_sent_ms = 1;
    return;
  }
  if (now - g_irc.ping_sent_ms >= PING_REPLY_MS) irc_connection_lost("no reply from the server (ping timeout)", false);
}
