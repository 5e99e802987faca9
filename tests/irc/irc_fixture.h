#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/line_peer.h"

// Shared ground for the IRC tests: a clean session, settings pointing at loopback, an
// empty IRC log and the settable clock.
class IrcTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

bool irc_log_has(const std::string& needle);
int irc_log_count(const std::string& needle);
std::string irc_log_text();  // every row, one per line, for failure messages
void set_irc_server(const std::string& host, int port);
// Types text into the IRC lobby's input and presses Return.
void irc_type(const std::string& text);
// The IRC lobby header's two texts as the screen would draw them now.
std::string irc_header_title_text();
std::string irc_header_state_text();

// irc_connect, then the frames' share of it until the server's name lookup answered and
// the first connect started (bounded by real time).
void irc_connect_resolved();

// Calls irc_poll (and anything else given) until done() holds; bounded by real time.
bool pump_irc_until(const std::function<bool()>& done, int timeout_ms = 3000);

// The far side of a connection as a test sees it: every line received is kept, so waiting
// for one line never throws another away.
class PeerLines {
 public:
  LinePeer peer;
  std::vector<std::string> lines;

  bool send(const std::string& line) { return peer.send_line(line, "\r\n"); }
  // Reads whatever has arrived within wait_ms.
  void collect(int wait_ms = 0);
  bool has(const std::string& line) const;
  bool has_prefix(const std::string& prefix) const;
  int count(const std::string& line) const;
  bool has_containing(const std::string& needle) const;
  // Pumps the in-process session while waiting for a line starting with prefix.
  bool wait_prefix(const std::string& prefix, int timeout_ms = 3000);
  bool wait_containing(const std::string& needle, int timeout_ms = 3000);
  // Sends a PING and pumps until its PONG arrives: every earlier line was handled by then.
  bool sync();

 private:
  int sync_serial_ = 0;
};

// A plain IRC client on a real server: registers under nick and joins the channels (a
// comma-separated list); pumps the in-process session while it waits.
bool irc_peer_join(PeerLines* peer, const std::string& host, int port, const std::string& nick,
                   const std::string& channels);

// A scripted IRC server on loopback, with the in-process session as its client.
class ScriptedIrc : public IrcTest {
 protected:
  LineServer server;
  PeerLines client;  // the server's view of the session

  // Connects the session to the scripted server and reads the registration lines.
  bool connect_session(const std::string& host = "127.0.0.1");
  // Registers and joins the three lobby channels (echoes included).
  bool bring_in_channel(const std::string& host = "127.0.0.1");
  bool feed(const std::string& line) { return client.send(line) && client.sync(); }
};
