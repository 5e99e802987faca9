/*
 * Puts the in-process IRC session into a known state for each test and drives it against sockets
 * held by the same test. The session needs polling to move on, so the waiting helpers go through
 * pump_irc_until, which alternates irc_poll with a look at the lines the peer has received.
 * Session timeouts follow the fake clock set in SetUp, while the helpers' own limits run on real
 * time. ScriptedIrc builds on this by listening, connecting, accepting and then feeding the
 * server's side of the handshake line by line, each followed by sync.
 */
#include "irc/irc_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/app_state.h"
#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "args/args_schema.h"
#include "irc/chat_commands.h"
#include "irc/irc_session.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/clock.h"
#include "platform/text_copy.h"
#include "ui/screens/irc_lobby_screen.h"

namespace {
// What the IRC tests change in records other tests also read; put back afterwards.
struct SavedGlobals {
  Settings settings;
  int hosting;
  int32_t lobby_port;
  char game_mode[sizeof g_lobby.game_mode];
  char ipv4[sizeof own_ipv4];
  char ipv6[sizeof own_ipv6];
  int return_to_irc;
  Screen screen;
} g_saved;
}  // namespace

// Saving comes before the first change, or TearDown would put test values back. A further record
// to restore needs a member in SavedGlobals, a line here and one in TearDown.
void IrcTest::SetUp() {
  g_saved.settings = g_settings;
  g_saved.hosting = g_lobby.hosting;
  g_saved.lobby_port = g_lobby.lobby_port;
  text_copy(g_saved.game_mode, sizeof g_saved.game_mode, g_lobby.game_mode);
  text_copy(g_saved.ipv4, sizeof g_saved.ipv4, own_ipv4);
  text_copy(g_saved.ipv6, sizeof g_saved.ipv6, own_ipv6);
  g_saved.return_to_irc = g_app.return_to_irc;
  g_saved.screen = g_app.screen;
  // The line budget has tests of its own; elsewhere it would only slow the dialogues down.
  irc_send_budget_set({1 << 20, 0});
  clock_set_fake(1000);
  irc_disconnect();
  log_clear(&irc_log);
  irc_log.scroll_back = 0;
  text_copy(g_settings.irc_nick, sizeof g_settings.irc_nick, "Duke");
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "duke3d_w32.exe");
  g_settings.room_password_on = 0;
  g_settings.room_password[0] = '\0';
  set_irc_server("127.0.0.1", 1);
  g_lobby.hosting = 0;
  g_lobby.lobby_port = 23514;
  g_lobby.game_mode[0] = '\0';
  // A schema another test loaded would name the room instead of the executable.
  g_args_schema.title[0] = '\0';
  text_copy(own_ipv4, sizeof own_ipv4, "?.?.?.?");
  own_ipv6[0] = '\0';
}

void IrcTest::TearDown() {
  irc_disconnect();
  log_clear(&irc_log);
  clock_use_real();
  g_settings = g_saved.settings;
  g_lobby.hosting = g_saved.hosting;
  g_lobby.lobby_port = g_saved.lobby_port;
  text_copy(g_lobby.game_mode, sizeof g_lobby.game_mode, g_saved.game_mode);
  text_copy(own_ipv4, sizeof own_ipv4, g_saved.ipv4);
  text_copy(own_ipv6, sizeof own_ipv6, g_saved.ipv6);
  g_app.return_to_irc = g_saved.return_to_irc;
  g_app.screen = g_saved.screen;
  irc_send_budget_set(IRC_DEFAULT_BUDGET);
}

void set_irc_server(const std::string& host, int port) {
  text_copy(g_settings.irc_server, sizeof g_settings.irc_server, host.c_str());
  text_copy(g_settings.irc_port, sizeof g_settings.irc_port, std::to_string(port).c_str());
}

void irc_type(const std::string& text) {
  char input[1100];
  text_copy(input, sizeof input, text.c_str());
  irc_chat_submit(input);
}

std::string irc_header_title_text() {
  char text[256];
  irc_header_title(text, sizeof text);
  return text;
}

std::string irc_header_state_text() {
  char text[128];
  irc_header_state(text, sizeof text);
  return text;
}

// Counts rows, not occurrences, and matches anywhere in a row, so a needle of ann also counts a
// row about anna.
int irc_log_count(const std::string& needle) {
  int n = 0;
  for (int i = 0; i < irc_log.count; ++i) {
    if (std::strstr(irc_log.row(i), needle.c_str())) ++n;
  }
  return n;
}

bool irc_log_has(const std::string& needle) { return irc_log_count(needle) > 0; }

std::string irc_log_text() {
  std::string all;
  for (int i = 0; i < irc_log.count; ++i) all += std::string(irc_log.row(i)) + "\n";
  return all + "[status] " + g_status_line;
}

void irc_connect_resolved() {
  irc_connect();
  // Polls the lookup alone, not the whole session, so a caller sees the state right after the
  // first connect began. The limit is 10000 rounds of 1 ms, about 10 s; running out is not
  // reported, so callers check the state or the log.
  for (int i = 0; i < 10000 && irc_lookup_pending(); ++i) {
    irc_lookup_poll();
    if (irc_lookup_pending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool pump_irc_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    irc_poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

void PeerLines::collect(int wait_ms) {
  std::string line;
  // Only the first read waits; once a line came in, the rest of the backlog is taken with a wait
  // of 0.
  while (peer.read_line(&line, wait_ms)) {
    lines.push_back(line);
    wait_ms = 0;
  }
}

bool PeerLines::has(const std::string& line) const { return count(line) > 0; }

int PeerLines::count(const std::string& line) const {
  int n = 0;
  for (const auto& l : lines) n += l == line;
  return n;
}

bool PeerLines::has_prefix(const std::string& prefix) const {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; });
}

bool PeerLines::has_containing(const std::string& needle) const {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

// A line kept from earlier satisfies the wait at once, so a test that needs a fresh one clears
// lines first.
bool PeerLines::wait_containing(const std::string& needle, int timeout_ms) {
  return pump_irc_until(
      [&] {
        collect(1);
        return has_containing(needle);
      },
      timeout_ms);
}

bool PeerLines::wait_prefix(const std::string& prefix, int timeout_ms) {
  return pump_irc_until(
      [&] {
        collect(1);
        return has_prefix(prefix);
      },
      timeout_ms);
}

bool PeerLines::sync() {
  // Two round trips: what the session sent in the same poll that answered the first PING
  // (an announcement, say) is on the wire before the second PONG.
  for (int round = 0; round < 2; ++round) {
    // Received lines are kept, so a repeated token would be answered by an old PONG. The first
    // call uses sync1 and sync2, the next one sync3 and sync4.
    std::string token = "sync" + std::to_string(++sync_serial_);
    if (!send("PING :" + token) || !wait_prefix("PONG :" + token)) return false;
  }
  return true;
}

bool ScriptedIrc::connect_session(const std::string& host) {
  int port = server.listen(host);
  if (port <= 0) return false;
  set_irc_server(host, port);
  irc_connect_resolved();
  // The system completes the connect from the listen queue, so accept can follow in the same
  // thread without the session waiting for it.
  client.peer = server.accept();
  if (!client.peer.connected()) return false;
  return client.wait_prefix("USER ");
}

bool ScriptedIrc::bring_in_channel(const std::string& host) {
  if (!connect_session(host)) return false;
  if (!feed(":irc.test CAP * LS :multi-prefix")) return false;
  if (!feed(":irc.test 001 Duke :Welcome")) return false;
  for (const char* channel : IRC_LOBBY_CHANNELS) {
    // Duke is the nick SetUp puts in the settings; a JOIN under another nick would be read as some
    // other member's.
    if (!feed(std::string(":Duke!u@h JOIN :") + channel)) return false;
  }
  return g_irc.state == IRC_IN_CHANNEL;
}

bool irc_peer_join(PeerLines* peer, const std::string& host, int port, const std::string& nick,
                   const std::string& channels) {
  if (!peer->peer.connect(host, port)) return false;
  peer->send("NICK " + nick);
  peer->send("USER " + nick + " 0 * :peer");
  if (!peer->wait_containing(" 001 " + nick)) return false;
  peer->send("JOIN " + channels);
  // 366 ends the names list a server sends after a join, so the first channel is joined by then.
  return peer->wait_containing(" 366 " + nick);
}
