#include <cstdlib>
#include <thread>

#include "app/settings.h"
#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "support/launcher_process.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
using LobbyHost = LobbyHarness;

// The host's own IPv4 field: with the resolver off, an interface's address when the
// machine has one, else "-".
std::string own_ipv4_field() {
  char lan[22];
  detect_local_ipv4(lan);
  return is_valid_ipv4(lan) ? lan : "-";
}

bool has_line(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines) {
    if (l.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}
}  // namespace

TEST_F(LobbyHost, GreetingRepliesInOrderThenTableToEveryone) {
  int port = start_host();
  ASSERT_NE(port, 0);
  EXPECT_TRUE(log_has("*** HOSTING ON :" + std::to_string(port)));
  LinePeer a = join(port, "Ann");
  LinePeer b;
  ASSERT_TRUE(b.connect("::1", port)) << "IPv6 listener";
  frame();
  b.send_line("HELLO DUKE3DLOBBY/2 Bob 23600 198.51.100.7 other.exe");
  std::vector<std::string> got = collect(b, 10);
  ASSERT_GE(got.size(), 9u);
  const std::vector<std::string> greeting = {"WELCOME 2 0",  "HOSTEXE duke3d_w32.exe",
                                             "ARGSLOCK 1",   "SETARGS _",
                                             "GAMEMODE _",   "PEERCLR",
                                             "PEER 0 HOSTY self 23513 0 " + own_ipv4_field() +
                                                 " 0 0 duke3d_w32.exe"};
  for (size_t i = 0; i < greeting.size(); ++i) EXPECT_EQ(got[i], greeting[i]);
  EXPECT_EQ(got[7], "PEER 1 Ann 127.0.0.1 23513 0 - 0 0 duke3d_w32.exe");
  EXPECT_EQ(got[8], "PEER 2 Bob * 23600 0 198.51.100.7 0 0 other.exe");
  EXPECT_TRUE(log_has("!! Bob uses a DIFFERENT port (other.exe) - flagged with (!)"));
  EXPECT_TRUE(log_has("*** Bob JOINED (::1:23600) ***"));
  std::string line;
  ASSERT_TRUE(expect_line(a, "PEER 2 Bob ::1 23600", &line));
}

TEST_F(LobbyHost, NinthConnectionGetsBareQuitAndTheEightStay) {
  int port = start_host();
  std::vector<LinePeer> peers;
  for (int i = 1; i <= 7; ++i) peers.push_back(join(port, "P" + std::to_string(i)));
  LinePeer ninth;
  ASSERT_TRUE(ninth.connect("127.0.0.1", port));
  std::string line;
  ASSERT_TRUE(expect_line(ninth, "QUIT", &line));
  EXPECT_EQ(line, "QUIT");
  EXPECT_TRUE(ninth.wait_closed(1000));
  EXPECT_TRUE(log_has("-- REJECTED: lobby full --"));
  EXPECT_EQ(count_players(), 8);
  peers[3].send_line("CHAT still here");
  EXPECT_TRUE(expect_line(peers[6], "CHAT P4 still here"));
}

TEST_F(LobbyHost, PasswordRoomAdmitsRightDeniesWrongIgnoresSilent) {
  int port = start_host("s3cret");
  LinePeer silent;
  ASSERT_TRUE(silent.connect("127.0.0.1", port));
  std::string challenge;
  ASSERT_TRUE(expect_line(silent, "CHALLENGE ", &challenge));
  EXPECT_EQ(challenge.size(), 10u + 16u);

  LinePeer wrong;
  ASSERT_TRUE(wrong.connect("127.0.0.1", port));
  ASSERT_TRUE(expect_line(wrong, "CHALLENGE "));
  wrong.send_line("AUTH 0000000000000000000000000000000000000000");
  std::string line;
  ASSERT_TRUE(expect_line(wrong, "DENY", &line));
  EXPECT_EQ(line, "DENY bad_password");
  EXPECT_TRUE(wrong.wait_closed(1000));
  EXPECT_TRUE(log_has("-- kicked 127.0.0.1: bad password --"));

  LinePeer right;
  ASSERT_TRUE(right.connect("127.0.0.1", port));
  ASSERT_TRUE(expect_line(right, "CHALLENGE ", &challenge));
  char response[41];
  hmac_sha1_hex("s3cret", challenge.substr(10).c_str(), response);
  right.send_line(std::string("HELLO DUKE3DLOBBY/2 Early 1 - x.exe"));  // before AUTH: ignored
  right.send_line(std::string("AUTH ") + response);
  ASSERT_TRUE(expect_line(right, "AUTHOK"));
  right.send_line("HELLO DUKE3DLOBBY/2 Carl 23513 - duke3d_w32.exe");
  ASSERT_TRUE(expect_line(right, "WELCOME 2 0"));
  right.send_line("CHAT hello");
  ASSERT_TRUE(expect_line(right, "CHAT Carl hello"));
  EXPECT_EQ(std::string(g_players.slots[1].name), "JOINING");
  std::vector<std::string> leaked = collect(silent, 5);
  EXPECT_FALSE(has_line(leaked, "CHAT") || has_line(leaked, "PEER") || has_line(leaked, "WELCOME"));
}

TEST_F(LobbyHost, HelloRulesProtocolMismatchAndDefaults) {
  int port = start_host();
  LinePeer old;
  ASSERT_TRUE(old.connect("127.0.0.1", port));
  frame();
  old.send_line("HELLO DUKE3DLOBBY/2");  // too few fields: ignored
  old.send_line("HELLO DUKE3DLOBBY/1 Old 23513 - x.exe");
  std::string line;
  ASSERT_TRUE(expect_line(old, "QUIT", &line));
  EXPECT_EQ(line, "QUIT protocol_mismatch");
  EXPECT_TRUE(old.wait_closed(1000));
  EXPECT_TRUE(log_has("-- kicked 127.0.0.1: proto mismatch --"));

  LinePeer min;
  ASSERT_TRUE(min.connect("127.0.0.1", port));
  frame();
  min.send_line("HELLO DUKE3DLOBBY/2 Min 99999");
  ASSERT_TRUE(expect_line(min, "PEER 1 Min * 23513 0 - 0 0 ?"));
  // Greeting again renames nobody; it only brings the address the first greeting lacked.
  min.send_line("HELLO DUKE3DLOBBY/2 Min2 23513 10.1.2.3 a.exe");
  ASSERT_TRUE(expect_line(min, "PEER 1 Min * 23513 0 10.1.2.3 0 0 ?"));
  EXPECT_FALSE(log_has("PRIVATE LAN IP")) << "one network: a private address is no news";
  EXPECT_FALSE(log_has("Min2"));
  // Had Min come over the internet, the same kind of address would not reach him.
  text_copy(g_players.slots[1].address, sizeof g_players.slots[1].address, "198.51.100.20");
  min.send_line("HELLO DUKE3DLOBBY/2 Min 23513 10.1.2.4 a.exe");
  ASSERT_TRUE(expect_line(min, "PEER 1 Min * 23513 0 10.1.2.4 0 0 ?"));
  EXPECT_EQ(log_count("!! WARNING: Min sent a PRIVATE LAN IP (10.1.2.4)"), 1);
  // Come over IPv6 on our own network: the IPv4 way to him was never tried.
  LinePeer vi;
  ASSERT_TRUE(vi.connect("127.0.0.1", port));
  frame();
  ASSERT_TRUE(g_players.slots[2].in_use);
  text_copy(g_players.slots[2].address, sizeof g_players.slots[2].address, "fd00::20");
  vi.send_line("HELLO DUKE3DLOBBY/2 Vi 23513 10.1.2.5 a.exe");
  ASSERT_TRUE(expect_line(vi, "PEER 2 Vi * 23513 0 10.1.2.5 "));
  EXPECT_EQ(log_count("!! WARNING: Vi sent a PRIVATE LAN IP (10.1.2.5)"), 1);
}

TEST_F(LobbyHost, ChatAlertsAndTheirCooldownReachEveryone) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  LinePeer b = join(port, "Bob");
  a.send_line("CHAT two  blanks ");
  ASSERT_TRUE(expect_line(a, "CHAT Ann two  blanks "));
  ASSERT_TRUE(expect_line(b, "CHAT Ann two  blanks "));
  EXPECT_TRUE(log_has("<Ann> two  blanks "));
  send_chat("from host");
  ASSERT_TRUE(expect_line(b, "CHAT HOSTY from host"));

  a.send_line("ALERT _");
  ASSERT_TRUE(expect_line(b, "ALERT Ann"));
  ASSERT_TRUE(expect_line(a, "ALERT Ann"));
  clock_advance_fake(5000);
  b.send_line("ALERT _");
  send_alert();
  EXPECT_TRUE(log_has("-- /alert is on cooldown (10 s), wait a moment --"));
  EXPECT_FALSE(has_line(collect(a, 10), "ALERT"));
  clock_advance_fake(5000);
  b.send_line("ALERT _");
  ASSERT_TRUE(expect_line(a, "ALERT Bob"));
  EXPECT_EQ(log_count("*** ALERT by"), 2);
}

TEST_F(LobbyHost, PingRoundEveryThreeSecondsAndPongClamped) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  uint32_t t0 = clock_ms();
  ping_round();
  std::string line;
  ASSERT_TRUE(expect_line(a, "PING ", &line));
  EXPECT_EQ(line, "PING " + std::to_string(t0));
  ASSERT_TRUE(expect_line(a, "PEERCLR"));
  clock_advance_fake(2999);
  ping_round();
  EXPECT_FALSE(has_line(collect(a, 5), "PING"));
  clock_advance_fake(1);
  ping_round();
  ASSERT_TRUE(expect_line(a, "PING " + std::to_string(t0 + 3000)));

  clock_advance_fake(40);
  a.send_line("PONG " + std::to_string(t0 + 3000));
  collect(a, 5);
  EXPECT_EQ(g_players.slots[1].ping_ms, 40);
  a.send_line("PONG " + std::to_string(clock_ms() - 70000));
  collect(a, 5);
  EXPECT_EQ(g_players.slots[1].ping_ms, 60000);
  a.send_line("PING 77");
  ASSERT_TRUE(expect_line(a, "PONG 77"));
}

TEST_F(LobbyHost, SharedArgumentsSettle600msAndFollowTheLock) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args, "/v3 /m");
  frame();
  clock_advance_fake(599);
  EXPECT_FALSE(has_line(collect(a, 5), "SETARGS /v3"));
  clock_advance_fake(1);
  std::vector<std::string> sent = collect(a, 3);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], "ARGSLOCK 1");
  EXPECT_EQ(sent[1], "SETARGS /v3 /m");
  EXPECT_EQ(sent[2], "GAMEMODE _");

  a.send_line("SETARGS /x");  // locked: ignored
  collect(a, 5);
  EXPECT_STREQ(g_lobby.shared_args, "/v3 /m");
  g_lobby.args_locked = 0;
  a.send_line("SETARGS _");
  ASSERT_TRUE(expect_line(a, "SETARGS _"));
  EXPECT_STREQ(g_lobby.shared_args, "");
}

TEST_F(LobbyHost, LastReadyPlayerStartsTheMatchAndKickRemoves) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  LinePeer b = join(port, "Bob");
  a.send_line("READY 1");
  ASSERT_TRUE(expect_line(b, "PEER 1 Ann 127.0.0.1 23513 1"));
  EXPECT_TRUE(log_has("-- Ann ACTIVATED PLAY --"));
  kick_player(2);
  std::string line;
  ASSERT_TRUE(expect_line(b, "QUIT", &line));
  EXPECT_EQ(line, "QUIT kicked_by_host");
  EXPECT_TRUE(log_has("*** Bob WAS KICKED BY HOST ***"));
  EXPECT_EQ(count_players(), 2);
  toggle_ready();
  EXPECT_TRUE(log_has("*** ALL PLAYERS READY - LAUNCHING ***"));
  ASSERT_TRUE(expect_line(a, "FRAGLIMIT 0"));
  ASSERT_TRUE(expect_line(a, "LAUNCH"));
}

TEST_F(LobbyHost, TeamExecutableAndQuitUpdateTheTable) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  LinePeer b = join(port, "Bob");
  a.send_line("SETTEAM 9");
  ASSERT_TRUE(expect_line(b, "PEER 1 Ann 127.0.0.1 23513 0 - 0 4 "));
  a.send_line("MYEXE eduke32");
  ASSERT_TRUE(expect_line(b, "PEER 1 Ann 127.0.0.1 23513 0 - 0 4 eduke32"));
  EXPECT_TRUE(log_has("-- Ann switched port to eduke32 --"));
  set_team(2);
  ASSERT_TRUE(expect_line(b, "PEER 0 HOSTY self 23513 0 " + own_ipv4_field() + " 0 2 "));
  a.send_line("QUIT");
  ASSERT_TRUE(expect_line(b, "PEERCLR"));
  std::vector<std::string> table = collect(b, 5);
  EXPECT_FALSE(has_line(table, "PEER 1 "));
  EXPECT_TRUE(log_has("*** Ann DISCONNECTED ***"));
}

// The READY that starts the match polls the lobby while its own read is still being split;
// what arrives meanwhile on that link waits for the next frame instead of corrupting it.
TEST_F(LobbyHost, LinesAroundTheStartingReadyAreHandledOnce) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  toggle_ready();
  collect(a, 3);
  a.send_raw("READY 1\nCHAT on");
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    a.send_raw("ce\n");
  });
  frame();
  rest.join();
  std::vector<std::string> lines = collect(a, 10);
  int launches = 0;
  for (const std::string& l : lines) launches += l == "LAUNCH";
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(log_count("<Ann> once"), 1);
  EXPECT_EQ(log_count("ALL PLAYERS READY"), 1);
}

// The public-address service answers only after a player joined: the lobby is open
// meanwhile, and the answer then reaches the own row and every player's table.
TEST_F(LobbyHost, LatePublicAddressReachesTheTable) {
  LineServer service;
  int service_port = service.listen("127.0.0.1");
  ASSERT_NE(service_port, 0);
  setenv("TALVEX_PUBLIC_IP_V4", ("127.0.0.1:" + std::to_string(service_port)).c_str(), 1);
  setenv("TALVEX_PUBLIC_IP_V6", "", 1);
  int port = free_tcp_port();
  std::snprintf(g_settings.host_lobby_port, sizeof g_settings.host_lobby_port, "%d", port);
  host_start();
  EXPECT_TRUE(public_address_lookup_pending());
  LinePeer a = join(port, "Ann");
  EXPECT_TRUE(public_address_lookup_pending()) << "the lobby opened before the answer";
  EXPECT_FALSE(log_has("public IPv4 detected"));

  LinePeer http = service.accept(3000);
  ASSERT_TRUE(http.connected());
  std::string request;
  ASSERT_TRUE(http.read_line(&request, 3000));
  EXPECT_EQ(request, "GET / HTTP/1.0");
  http.send_line("HTTP/1.0 200 OK\r");
  http.send_line("\r");
  http.send_line("203.0.113.9");
  http.close();
  std::string line;
  EXPECT_TRUE(expect_line(a, "PEER 0 HOSTY self 23513 0 203.0.113.9 ", &line, 20000));
  EXPECT_TRUE(log_has("-- public IPv4 detected: 203.0.113.9 --"));
  EXPECT_STREQ(g_players.slots[g_lobby.my_index].ipv4, "203.0.113.9");
  setenv("TALVEX_PUBLIC_IP_V4", "", 1);
}
