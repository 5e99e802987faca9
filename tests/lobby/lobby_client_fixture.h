#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/sleep.h"
#include "platform/text_copy.h"
#include "support/line_peer.h"

// A client in this process joined to a scripted host.
struct LobbyClient : LobbyHarness {
  LineServer server;
  std::unique_ptr<LinePeer> host;

  bool connect_client(const char* address = "127.0.0.1") {
    server.close();
    int port = server.listen(address);
    std::snprintf(g_settings.join_lobby_port, sizeof g_settings.join_lobby_port, "%d", port);
    text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, address);
    g_lobby.hosting = 0;
    join_now();
    host = std::make_unique<LinePeer>(server.accept(1000));
    return host->connected() && g_lobby.host_link >= 0;
  }
  // Starts the join and runs frames until it connected or failed (the ceiling is only a
  // hang guard: the lookup answers from a worker thread).
  void join_now() {
    client_connect();
    auto busy = [] { return client_connect_pending() || public_address_lookup_pending(); };
    for (int i = 0; i < 20000 && busy(); ++i) {
      frame();
      if (busy()) platform_sleep_ms(1);
    }
  }
  // Sends lines as the host and lets the client handle them.
  void host_says(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) host->send_line(l);
    for (int i = 0; i < 5; ++i) frame();
  }
};
