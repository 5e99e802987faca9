#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/line_peer.h"

// An in-process lobby (host or client) driven frame by frame, with the settable clock,
// against scripted peers on loopback.
struct LobbyHarness : ::testing::Test {
  std::string maps_dir;

  void SetUp() override;
  void TearDown() override;

  // Hosts on a free loopback port; returns the port (0 on failure).
  int start_host(const char* password = nullptr);

  // One frame of the lobby: lobby_poll, args_sync_tick, ping_round (host only when asked).
  void frame(bool with_ping_round = false);

  // Runs frames until the peer has a line starting with prefix (earlier lines dropped).
  bool expect_line(LinePeer& peer, const std::string& prefix, std::string* line = nullptr,
                   int frames = 300);
  // Runs frames and collects every line the peer receives meanwhile.
  std::vector<std::string> collect(LinePeer& peer, int frames = 20);

  // Connects a scripted client and greets it; returns once WELCOME arrived.
  LinePeer join(int port, const std::string& name, const std::string& exe = "duke3d_w32.exe");

  bool log_has(const std::string& needle) const;
  int log_count(const std::string& needle) const;
};

// Lines of a collection that start with prefix.
int count_prefix(const std::vector<std::string>& lines, const std::string& prefix);

// A connection to a loopback port from a chosen loopback source address (127.0.0.2 and so
// on, or an IPv6 address the loopback holds, then to ::1), so that a test can be several
// machines as far as the host can tell.
LinePeer connect_from(const std::string& source, int port);

// The player table as the host holds it, one line per slot ("-" for free slots).
std::string table_text();
