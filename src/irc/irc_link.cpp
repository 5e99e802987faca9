/*
 * Carries the session's bytes to and from the IRC server, over plain TCP or through TLS. Reading
 * and writing both go through g_irc.tls whenever it is set. Starting TLS sets tls_handshaking, and
 * the handshake steps clear it on success; until then reads return 0 and a flush sends nothing.
 * Closing resets all three fields, so a new attempt starts from a clear state.
 */
#include "irc/irc_link.h"

#include <cstdlib>

#include "app/message_log.h"
#include "app/settings.h"
#include "irc/irc_session.h"
#include "platform/clock.h"
#include "platform/tls_stream.h"

int irc_link_read(char* buf, int n) {
  if (g_irc.tls) return g_irc.tls_handshaking ? 0 : tls_stream_read(g_irc.tls, buf, n);
  int would_block = 0;
  int got = net_recv(g_irc.socket, buf, n, &would_block);
  if (got < 0 && would_block) return 0;
  // Receiving 0 bytes means the stream has ended, so it becomes -1; a 0 from here would tell the
  // caller to try again later.
  return got > 0 ? got : -1;
}

namespace {
int write_some(const char* bytes, int n) {
  if (g_irc.tls) return tls_stream_write(g_irc.tls, bytes, n);
  int would_block = 0;
  int sent = net_send(g_irc.socket, bytes, n, &would_block);
  if (sent < 0) return would_block ? 0 : -1;
  return sent;
}
}  // namespace

int irc_link_flush() {
  // Runs during the handshake too: released bytes then wait in out.bytes.
  irc_queue_release(&g_irc.out, clock_ms());
  if (g_irc.socket == NET_NO_SOCKET || g_irc.tls_handshaking) return 0;
  std::string& bytes = g_irc.out.bytes;
  while (!bytes.empty()) {
    int sent = write_some(bytes.data(), static_cast<int>(bytes.size()));
    if (sent < 0) return -1;
    if (sent == 0) break;
    // A partial send removes only what was taken, so the next flush resumes at the right byte.
    bytes.erase(0, static_cast<size_t>(sent));
  }
  // Counts the lines still held back by the send budget as well as the released bytes.
  return irc_queue_unsent(&g_irc.out) > IRC_UNSENT_LIMIT ? -2 : 0;
}

int irc_link_start_tls() {
  char error[300] = "";
  const char* extra_ca = std::getenv("TALVEX_IRC_CA");
  g_irc.tls = tls_stream_open(g_irc.socket, g_settings.irc_server, extra_ca, error, sizeof error);
  if (!g_irc.tls) {
    irc_log_add("!! TLS with %s failed: %s", g_settings.irc_server, error);
    return -1;
  }
  g_irc.tls_handshaking = 1;
  irc_log_add("-- TCP up, TLS handshake with %s --", g_settings.irc_server);
  return 0;
}

int irc_link_handshake() {
  char error[300] = "";
  int r = tls_stream_handshake(g_irc.tls, error, sizeof error);
  if (r > 0) {
    g_irc.tls_handshaking = 0;
    irc_log_add("-- TLS up, certificate of %s verified --", g_settings.irc_server);
  } else if (r < 0) {
    irc_log_add("!! TLS with %s failed: %s", g_settings.irc_server, error);
  }
  return r;
}

void irc_link_close() {
  // The TLS stream was opened on this socket, so it is closed first.
  if (g_irc.tls) {
    tls_stream_close(g_irc.tls);
    g_irc.tls = nullptr;
  }
  g_irc.tls_handshaking = 0;
  net_close(g_irc.socket);
  g_irc.socket = NET_NO_SOCKET;
}
