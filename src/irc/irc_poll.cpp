/*
 * Advances the IRC connection by one step per call, from address lookup to a running session. A
 * connecting socket is checked for TCP and then, if switched on, TLS, before registration is sent.
 * Later states read lines first, then run their timers, flush the output and expire old rooms. Any
 * of these steps can end the session, so the socket is checked again before going on. phase_ms
 * marks the start of the current phase, and its timeouts are measured from it.
 */
#include "app/message_log.h"
#include "app/redraw.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "irc/irc_connect_steps.h"
#include "irc/irc_link.h"
#include "irc/irc_session.h"
#include "net/socket_ops.h"
#include "platform/clock.h"

namespace {
constexpr uint32_t CONNECT_ATTEMPT_MS = 6000;
constexpr uint32_t CAP_REPLY_MS = 2000;
constexpr uint32_t WELCOME_MS = 90000;
constexpr uint32_t SILENCE_NOTICE_MS = 15000;
constexpr uint32_t STILL_WAITING_FROM_MS = 60000;

void registration_begins() {
  if (irc_begin_registration() != 0) {
    irc_log_add("!! send CAP/NICK/USER failed; disconnecting.");
    irc_attempt_failed("IRC: send failed");
    return;
  }
  irc_log_add("-- TCP up, sent CAP+NICK+USER --");
  status_set("IRC: registering as %s (try %d/%d) ...", g_irc.nick, g_irc.try_index,
             g_irc.address_count);
}

// Keeps to the same 6 second limit as the TCP connect, but counted from the moment TCP came up.
void poll_handshake() {
  int r = irc_link_handshake();
  if (r > 0) {
    registration_begins();
  } else if (r < 0) {
    irc_tls_refused();
  } else if (clock_ms() - g_irc.phase_ms > CONNECT_ATTEMPT_MS) {
    irc_log_add("!! TLS handshake with %s timed out", g_settings.irc_server);
    irc_attempt_failed("IRC: TLS handshake timed out");
  }
}

// A check result of 0 means the connect is still pending, and only then does the timeout apply. A
// failure or timeout moves on to the next address, while a failed TLS start goes to
// irc_tls_refused.
void poll_connect_attempt() {
  if (g_irc.tls_handshaking) {
    poll_handshake();
    return;
  }
  int error_code = 0;
  int result = net_connect_check(g_irc.socket, &error_code);
  if (result < 0) {
    // Windows reports a refusal apart from other failures; keep the two messages apart here too.
    if (net_error_kind(error_code) == NET_ERR_REFUSED) {
      irc_log_add("!! address refused, advancing to next");
      irc_advance_address("IRC: all addresses refused");
    } else {
      char label[200];
      net_error_label(error_code, label, sizeof label);
      irc_log_add("!! address failed %s, advancing", label);
      irc_advance_address("IRC: all addresses failed");
    }
    return;
  }
  if (result > 0) {
    if (!g_settings.irc_tls) {
      registration_begins();
    } else if (irc_transport_up() != 0) {
      irc_tls_refused();
    } else {
      // Restarts the phase clock so that the time spent on TCP is not taken from the handshake.
      g_irc.phase_ms = clock_ms();
    }
    return;
  }
  if (clock_ms() - g_irc.phase_ms > CONNECT_ATTEMPT_MS) {
    irc_log_add("!! address timed out after 6s, advancing");
    irc_advance_address("IRC: all addresses timed out");
  }
}

void poll_registration_timers() {
  // Unsigned differences from one reading of the clock stay right when the millisecond counter
  // wraps.
  uint32_t now = clock_ms();
  // cap_state 1 means a CAP reply is awaited; moving to 2 keeps CAP END from being sent again on
  // the next frame.
  if (g_irc.cap_state == 1 && now - g_irc.cap_sent_ms >= CAP_REPLY_MS) {
    irc_sendf("CAP END");
    g_irc.cap_state = 2;
    irc_log_add("-- no CAP reply, sent CAP END (server is non-IRCv3) --");
  }
  uint32_t waited = now - g_irc.phase_ms;
  if (waited > WELCOME_MS) {
    irc_log_add("!! no welcome (001) from %s after 90s \xE2\x80\x94 server seems unresponsive.",
                g_settings.irc_server);
    irc_log_add("!! try another server or preset on the IRC settings screen.");
    irc_attempt_failed("");
    // Set after the attempt is failed, so that this text is the one left in the status line.
    status_set("IRC TIMEOUT \xE2\x80\x94 no welcome from %s", g_settings.irc_server);
    return;
  }
  if (now - g_irc.activity_ms < SILENCE_NOTICE_MS) return;
  unsigned seconds = waited / 1000;
  if (waited >= STILL_WAITING_FROM_MS) {
    irc_log_add("-- still waiting (%us) \xE2\x80\x94 %s may be slow to look up your ident,", seconds,
                g_settings.irc_server);
    irc_log_add("-- if it doesn't connect soon try another server or preset.");
  } else {
    irc_log_add("-- waiting for the welcome from %s (%us, ident lookup may be slow) --",
                g_settings.irc_server, seconds);
  }
  // Restarting the silence count spaces the notices 15 seconds apart instead of logging one each
  // frame. At 30 s waited the plain notice appears, from 60 s the one that suggests another
  // server.
  g_irc.activity_ms = now;
}
}  // namespace

namespace {
void poll_session() {
  if (g_irc.state == IRC_CONNECTING) {
    poll_connect_attempt();
    return;
  }
  // A 0 means the session ended while reading, so nothing below may run on it.
  if (!irc_read_lines()) return;
  room_announce_tick();
  if (g_irc.state == IRC_REGISTERING) {
    poll_registration_timers();
    if (g_irc.socket == NET_NO_SOCKET) return;
  } else {
    irc_nick_reclaim_poll();
    irc_keepalive_poll();
    if (g_irc.socket == NET_NO_SOCKET) return;
  }
  int flushed = irc_link_flush();
  // Tested before the general failure, because -2 is negative too and would be reported as a send
  // error.
  if (flushed == -2) {
    irc_connection_lost("over 64 KiB waiting to go to the server", false);
    return;
  }
  if (flushed < 0) {
    irc_connection_lost("sending to the server failed", false);
    return;
  }
  room_expire();
}

// What the IRC lobby's header shows of the connection, packed to notice a change.
int header_facts() {
  return (g_irc.state + 2) | (g_irc.socket == NET_NO_SOCKET ? 8 : 0) |
         (g_irc.lobby_joined[0] << 4) | (g_irc.lobby_joined[1] << 5) | (g_irc.lobby_joined[2] << 6);
}
}  // namespace

void irc_poll() {
  // Taken before the lookup and reconnect steps, so that a change made by any step of this call
  // asks for one redraw.
  int before = header_facts();
  irc_lookup_poll();
  irc_reconnect_poll();
  if (g_irc.socket != NET_NO_SOCKET) poll_session();
  if (header_facts() != before) redraw_request();
}
