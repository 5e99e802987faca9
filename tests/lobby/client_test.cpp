/*
 * Plays the host's end of a lobby connection by script and checks how the client answers and what
 * it records. A test typically connects, feeds protocol lines with host_says, and then looks at
 * g_lobby, g_players, the status line, the log and the lines that came back. The client moves on
 * only as frame() is called, and its waits run on a fake clock, so a test must advance the clock
 * first and run a frame after it. Joins that involve a lookup also need real sleeps. One test
 * skips the connection and compares two roster readings directly.
 */
#include "app/app_state.h"
#include "app/navigation.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "lobby/lobby_client_fixture.h"
#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/reach_state.h"
#include "lobby/roster_change.h"
#include "platform/clock.h"
#include "platform/sleep.h"
#include "net/address_discovery.h"
#include "net/address_text.h"
#include "support/silent_resolver.h"
#include "platform/text_copy.h"
#include "support/launcher_process.h"

#include <sys/socket.h>

#include <fstream>
#include <memory>

TEST_F(LobbyClient, GreetsAfter150msWithoutChallenge) {
  ASSERT_TRUE(connect_client());
  EXPECT_EQ(place_take(), PLACE_LOBBY);
  EXPECT_STREQ(g_status_line, "CONNECTED. WAITING FOR SERVER GREETING...");
  // The wait must be exceeded, not just reached: at 150 ms the client is still silent, and one
  // more millisecond releases the HELLO.
  clock_advance_fake(150);
  frame();
  std::string line;
  EXPECT_FALSE(host->read_line(&line, 50));
  clock_advance_fake(1);
  frame();
  ASSERT_TRUE(host->read_line(&line, 1000));
  // With the resolver off, the IPv4 offered is an interface's, if the machine has one.
  char lan[22];
  detect_local_ipv4(lan);
  std::string v4 = is_valid_ipv4(lan) ? lan : "-";
  // The fields after the protocol tag are player name, game port, offered IPv4 and executable. A
  // dash fills the IPv4 place when there is none to offer, so the executable stays in the same
  // position.
  EXPECT_EQ(line, "HELLO DUKE3DLOBBY/2 HOSTY 23513 " + v4 + " duke3d_w32.exe");
  clock_advance_fake(1000);
  frame();
  EXPECT_FALSE(host->read_line(&line, 50)) << "greets once";
}

// A CHALLENGE replaces the timed greeting: the client answers with the HMAC-SHA1 of the nonce,
// keyed with the join password, and holds HELLO back until AUTHOK.
TEST_F(LobbyClient, ChallengeThenHelloOnlyAfterAuthOk) {
  text_copy(g_settings.join_password, sizeof g_settings.join_password, "pw");
  ASSERT_TRUE(connect_client());
  host_says({"CHALLENGE 0123456789abcdef"});
  // A SHA-1 digest is 20 bytes, so its hex form takes 40 characters and a terminator.
  char expected[41];
  hmac_sha1_hex("pw", "0123456789abcdef", expected);
  std::string line;
  ASSERT_TRUE(host->read_line(&line, 1000));
  EXPECT_EQ(line, std::string("AUTH ") + expected);
  // Far beyond the 150 ms after which an unchallenged client would greet, so silence here shows
  // that the challenge has stopped that timer.
  clock_advance_fake(5000);
  frame();
  EXPECT_FALSE(host->read_line(&line, 50));
  host_says({"AUTHOK"});
  ASSERT_TRUE(host->read_line(&line, 1000));
  EXPECT_EQ(line.rfind("HELLO DUKE3DLOBBY/2 ", 0), 0u);
  host_says({"DENY bad_password"});
  EXPECT_STREQ(g_status_line, "AUTH FAILED. WRONG PASSWORD.");
  // A refusal undoes the whole join: the link is closed and the player table emptied, besides the
  // message and the change of place.
  EXPECT_EQ(g_lobby.host_link, -1);
  EXPECT_EQ(place_take(), PLACE_PASSWORD_REFUSED);  // back to the join form
  EXPECT_EQ(count_players(), 0);
}

TEST_F(LobbyClient, MirrorsTheTableAndIgnoresBadFields) {
  ASSERT_TRUE(connect_client());
  host_says({"WELCOME 9 1", "WELCOME 3 5000", "PEERCLR",
             "PEER 0 Host self 23513 1 203.0.113.5 12 2 duke3d_w32.exe",
             "PEER 3 Me * 23600 0 - 0 7 duke3d_w32.exe",
             "PEER 5 Pat 192.0.2.9 23513 0 10.0.0.9 0 1 x.exe",
             "PEER 4 Vi fd00::4 23513 0 10.0.0.4 0 0 duke3d_w32.exe",
             "PEER 2 Lu 10.0.0.2 23513 0 10.0.0.2 0 0 duke3d_w32.exe",
             "PEER 6 Three fields", "PEER 8 Eight 1.2.3.4 23513", "PEER -1 Neg 1.2.3.4 1",
             "PEER 99999999999999999999 Big 1.2.3.4 1",
             "PEER 7 AVeryLongNameThatGoesOnAndOn 2001:db8::1 23513"});
  EXPECT_TRUE(log_has("!! HOST SENT INVALID PLAYER INDEX (9) - IGNORED"));
  EXPECT_EQ(g_lobby.my_index, 3);
  // The WELCOME with index 9 is dropped whole, so its limit of 1 leaves no trace; the second one
  // asks for 5000 and is held to 999.
  EXPECT_EQ(g_lobby.frag_limit, 999);
  // Slots 0, 2, 3, 4 and 5 remain. The row for 6 has too few fields, and 8, -1 and the
  // twenty-digit index lie outside the table.
  EXPECT_EQ(count_players(), 5);  // the over-long name voids its whole line
  // The client's own row carries * in the address column and sits in the slot that WELCOME
  // assigned; its address is stored as "self".
  EXPECT_EQ(g_players.slots[3].is_local, 1);
  EXPECT_STREQ(g_players.slots[3].address, "self");
  // The row said team 7, which is out of range and falls back to 0 without costing the player his
  // slot.
  EXPECT_EQ(g_players.slots[3].team, 0);
  EXPECT_EQ(g_players.slots[0].ping_ms, 12);
  EXPECT_STREQ(g_players.slots[0].ipv4, "203.0.113.5");
  EXPECT_FALSE(log_has("Lu sent a PRIVATE LAN IP")) << "a lobby on the own network: no news";
  // Known to the host over IPv6: nothing shows that the IPv4 way to him works.
  EXPECT_TRUE(log_has("!! WARNING: Vi sent a PRIVATE LAN IP (10.0.0.4)"));
  EXPECT_FALSE(g_players.slots[7].in_use) << "a cut name's rest would start the next field";

  host_says({"MAP dm1.map", "MAP ../x.map"});
  EXPECT_TRUE(log_has("-- HOST SELECTED MAP: dm1.map --"));
  EXPECT_TRUE(log_has("!! HOST SENT INVALID MAP NAME - IGNORED !!"));
  EXPECT_STREQ(g_lobby.selected_map, "");
  host_says({"FRAGLIMIT 5000", "ARGSLOCK 0", "SETARGS /v3", "GAMEMODE _", "HOSTEXE other.exe",
             "CHAT Bob hi  there", "CHAT lonely", "ALERT Bob", "PING 42", "BYE 5"});
  EXPECT_EQ(g_lobby.frag_limit, 5000);
  EXPECT_EQ(g_lobby.args_locked, 0);
  EXPECT_STREQ(g_lobby.shared_args, "/v3");
  EXPECT_STREQ(g_lobby.args_sent, "/v3");
  // A differing host executable is only reported in the status line. The link stays up, as the
  // answer to the later PING shows.
  EXPECT_STREQ(g_status_line, "EXE MISMATCH: host=other.exe  you=duke3d_w32.exe");
  // The chat text is taken as the rest of the line, so the two spaces inside it survive.
  EXPECT_TRUE(log_has("<Bob> hi  there"));
  EXPECT_TRUE(log_has("lonely"));
  EXPECT_TRUE(log_has("*** ALERT by Bob ***"));
  EXPECT_FALSE(g_players.slots[5].in_use);
  std::string line;
  ASSERT_TRUE(host->wait_line("PONG", &line, 1000));
  EXPECT_EQ(line, "PONG 42");
}

// The table carries no arrivals or departures: the client tells them from one settled
// table to the next, also when a table arrives across frames.
TEST_F(LobbyClient, TableChangesAreToldAsArrivalsAndDepartures) {
  ASSERT_TRUE(connect_client());
  // As if the host's address had been a public one: private addresses are worth a word.
  text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, "203.0.113.5");
  const std::string me = "PEER 1 Me * 23600 0 - 0 0 duke3d_w32.exe";
  const std::string ann = "PEER 0 Ann self 23513 0 - 0 0 duke3d_w32.exe";
  const std::string cy = "PEER 2 Cy 192.0.2.3 23513 0 10.0.0.3 0 0 duke3d_w32.exe";
  const std::string dee = "PEER 2 Dee 192.0.2.4 23513 0 - 0 0 duke3d_w32.exe";
  // WELCOME names slot 1 as the client's own. Players found in the first table were there before,
  // so Ann is listed as present instead of being announced as joining.
  host_says({"WELCOME 1 20", "PEERCLR", ann, me});
  EXPECT_TRUE(log_has("-- in the lobby: Ann --"));
  host_says({"PEERCLR", ann, me, cy});
  EXPECT_TRUE(log_has("*** Cy JOINED ***"));
  // After this frame the table is empty but unfinished. Comparing it at once would report Ann and
  // Cy as gone and then as joined again when their rows arrive.
  host->send_line("PEERCLR");  // the rest of this table comes a frame later
  frame();
  host_says({ann, me, cy});
  host_says({"PEERCLR", ann, me, dee});  // slot 2 changed hands
  host_says({"BYE 0"});
  // The two arrivals are Cy and Dee, the two departures Cy and Ann. The table split across frames
  // adds to neither count.
  EXPECT_EQ(log_count("JOINED ***"), 2);
  EXPECT_EQ(log_count("LEFT ***"), 2);
  EXPECT_TRUE(log_has("*** Cy LEFT ***"));
  EXPECT_TRUE(log_has("*** Dee JOINED ***"));
  EXPECT_TRUE(log_has("*** Ann LEFT ***"));
  EXPECT_FALSE(log_has("Me JOINED"));
  // Cy was in three tables; the private address is told once.
  EXPECT_EQ(log_count("!! WARNING: Cy sent a PRIVATE LAN IP (10.0.0.3)"), 1);
}

// The comparison goes by slot, not by player: a name that moves to another slot counts as one
// departure and one arrival.
TEST(RosterCompare, SlotsThatEmptyFillOrChangeName) {
  auto reading = [](std::vector<std::pair<int, const char*>> rows) {
    // Zeroing the reading marks each slot absent, so a case has to list just the occupied ones.
    RosterReading r = {};
    for (auto& row : rows) {
      r.present[row.first] = true;
      text_copy(r.name[row.first], sizeof r.name[row.first], row.second);
    }
    return r;
  };
  struct Case {
    RosterReading before, after;
    std::string told;
  };
  // Changes come out in slot order, and within a slot the departure precedes the arrival. In the
  // last case slot 0 loses Ann, slot 1 gains Ann and slot 7 loses Zed, which reads "-Ann +Ann -Zed
  // ".
  const Case cases[] = {
      {reading({}), reading({}), ""},
      {reading({{0, "Ann"}}), reading({{0, "Ann"}, {3, "Bob"}}), "+Bob "},
      {reading({{0, "Ann"}, {3, "Bob"}}), reading({{0, "Ann"}}), "-Bob "},
      {reading({{2, "Cy"}}), reading({{2, "Dee"}}), "-Cy +Dee "},
      {reading({{0, "Ann"}, {7, "Zed"}}), reading({{1, "Ann"}}), "-Ann +Ann -Zed "},
  };
  for (const Case& c : cases) {
    // A slot that changes hands yields two entries, so a full turnover needs twice the number of
    // slots.
    RosterChange out[2 * MAX_PLAYERS];
    int n = roster_compare(c.before, c.after, out);
    std::string told;
    for (int i = 0; i < n; ++i) told += std::string(out[i].joined ? "+" : "-") + out[i].name + " ";
    EXPECT_EQ(told, c.told);
  }
}

TEST_F(LobbyClient, SharedArgumentEditsReachTheHostOnlyWhenUnlocked) {
  ASSERT_TRUE(connect_client());
  host_says({"ARGSLOCK 1", "SETARGS _"});
  // Writing to shared_args directly stands for the player's typing; the client has to notice the
  // change itself on a later frame.
  text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args, "/locked");
  frame();
  clock_advance_fake(1000);
  frame();
  std::string line;
  EXPECT_FALSE(host->wait_line("SETARGS", &line, 50));
  host_says({"ARGSLOCK 0"});
  text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args, "/mine");
  // This frame lets the client see the edit before the clock moves. Without it the 600 ms wait
  // would not start at the edit, and the checks at 599 and 600 ms would miss their mark.
  frame();
  clock_advance_fake(599);
  frame();
  EXPECT_FALSE(host->wait_line("SETARGS", &line, 50));
  clock_advance_fake(1);
  frame();
  ASSERT_TRUE(host->wait_line("SETARGS", &line, 1000));
  EXPECT_EQ(line, "SETARGS /mine");
}

TEST_F(LobbyClient, QuitReasonsAndLostHostLeaveTheRoom) {
  ASSERT_TRUE(connect_client());
  // The word after QUIT is the reason and the rest is its detail; the extra spaces between them do
  // not reach the message.
  host_says({"QUIT exe_mismatch   eduke32.exe"});
  EXPECT_TRUE(log_has("!! CANNOT JOIN: this room runs a DIFFERENT port (eduke32.exe) !!"));
  EXPECT_STREQ(g_status_line, "LEFT ROOM: wrong port");
  EXPECT_EQ(place_take(), PLACE_LEFT);

  ASSERT_TRUE(connect_client());
  // A QUIT without a reason counts as host_shutdown. The chat line sent along with it must be
  // dropped, since the room has already been left.
  host_says({"QUIT", "CHAT after quit"});
  EXPECT_STREQ(g_status_line, "LEFT ROOM: host_shutdown");
  EXPECT_FALSE(log_has("after quit"));

  ASSERT_TRUE(connect_client());
  host->close();
  // The closed socket is noticed while frames run, so the loop gives the client up to 20 of them
  // and stops as soon as the link is gone.
  for (int i = 0; i < 20 && g_lobby.host_link >= 0; ++i) frame();
  EXPECT_TRUE(log_has("*** DISCONNECTED FROM HOST ***"));
  EXPECT_STREQ(g_status_line, "LEFT ROOM: host disconnected");

  // DISCONNECT after a failed launch: the menu does not go on showing that failure.
  ASSERT_TRUE(connect_client());
  status_set("DUKE3D.GRP NOT FOUND IN /games/duke");
  lobby_leave();
  EXPECT_EQ(place_take(), PLACE_LEFT);
  EXPECT_STREQ(g_status_line, "LEFT THE LOBBY.");
}

TEST_F(LobbyClient, ConnectFailuresExplainThemselves) {
  g_settings.join_family = 4;
  text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, "300.1.1.1");
  client_connect();
  EXPECT_STREQ(g_status_line, "INVALID IPv4 ADDRESS.");
  g_settings.join_family = 6;
  g_settings.join_ipv4[0] = '\0';
  // The brackets and the trailing space must not hide what is wrong: the message is still the one
  // about link-local addresses, not a general complaint about the format.
  text_copy(g_settings.join_ipv6, sizeof g_settings.join_ipv6, "[fe80::1] ");
  client_connect();
  EXPECT_STREQ(g_status_line, "BAD IPv6: fe80:: is link-local. Use a global IPv6.");
  g_settings.join_ipv6[0] = '\0';
  client_connect();
  EXPECT_STREQ(g_status_line, "ENTER AN IPv4 OR IPv6 ADDRESS FIRST.");

  // Nothing listens on this port, so the connection is refused at once instead of timing out.
  int closed_port = free_tcp_port();
  std::snprintf(g_settings.join_lobby_port, sizeof g_settings.join_lobby_port, "%d", closed_port);
  g_settings.join_family = 4;
  text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, "127.0.0.1");
  join_now();
  EXPECT_EQ(g_lobby.host_link, -1);
  std::string status = g_status_line;
  // Only the beginning is compared, because the error number that follows depends on the system.
  EXPECT_EQ(status.rfind("CONNECT FAILED: 127.0.0.1:" + std::to_string(closed_port) + " (err=", 0), 0u);
  EXPECT_NE(status.find(" (host is not accepting connections - is the host hosting?)"),
            std::string::npos);
  EXPECT_TRUE(log_has("!! CONNECT FAILED: 127.0.0.1:"));
}

TEST_F(LobbyClient, SilentLookupLeavesTheFrameLoopRunning) {
  int port = server.listen("127.0.0.1");
  std::snprintf(g_settings.join_lobby_port, sizeof g_settings.join_lobby_port, "%d", port);
  text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, "127.0.0.1");
  SilentResolver silent;
  client_connect();
  // Takes away whatever place the call itself has set, so that PLACE_STAY further down speaks for
  // the 200 frames alone.
  place_take();
  EXPECT_TRUE(client_connect_pending());
  // Frames go on while the lookup hangs; nothing is connected or reported meanwhile.
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_TRUE(client_connect_pending());
  EXPECT_EQ(g_lobby.host_link, -1);
  EXPECT_FALSE(log_has("CONNECT FAILED"));
  EXPECT_EQ(place_take(), PLACE_STAY);
  // Once the answer comes the join completes as before.
  silent.release();
  // The answer arrives in real time, not on the fake clock, hence the short sleeps. The bound
  // keeps a join that never completes from hanging the test.
  for (int i = 0; i < 20000 && client_connect_pending(); ++i) {
    frame();
    platform_sleep_ms(1);
  }
  EXPECT_EQ(silent.calls(), 1);
  // Accepting this late works because the listening socket's backlog completes the TCP connection
  // before accept is called.
  host = std::make_unique<LinePeer>(server.accept(1000));
  ASSERT_TRUE(host->connected());
  EXPECT_GE(g_lobby.host_link, 0);
  EXPECT_EQ(place_take(), PLACE_LOBBY);
  EXPECT_STREQ(g_status_line, "CONNECTED. WAITING FOR SERVER GREETING...");
}

TEST_F(LobbyClient, AbandonedLookupDoesNotHoldTheNextJoin) {
  SilentResolver silent;
  text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, "127.0.0.1");
  client_connect();
  for (int i = 0; i < 20; ++i) frame();
  // A new join while the first lookup still hangs forgets that one; its late answer
  // changes nothing.
  silent.stop_catching();
  ASSERT_TRUE(connect_client());
  // Kept for comparison: if the old lookup's answer were still acted on, the link could be
  // replaced or closed.
  net_socket link = g_lobby.host_link;
  silent.release();
  for (int i = 0; i < 50; ++i) {
    frame();
    platform_sleep_ms(1);
  }
  EXPECT_FALSE(client_connect_pending());
  EXPECT_EQ(g_lobby.host_link, link);
  // The resolver caught the first lookup and no other, so the second join did not pass through the
  // one that hangs.
  EXPECT_EQ(silent.calls(), 1);
}

// A public-address service that answers only when the test says so: the client greets
// after 3 s without the address, and HELLO again once it arrives.
TEST_F(LobbyClient, GreetsWithinThreeSecondsAndSendsALateAddressAfter) {
  LineServer service;
  int service_port = service.listen("127.0.0.1");
  // Points the address lookup at the local service, whose answer the test can hold back for as
  // long as it likes.
  setenv("TALVEX_PUBLIC_IP_V4", ("127.0.0.1:" + std::to_string(service_port)).c_str(), 1);
  int port = server.listen("127.0.0.1");
  std::snprintf(g_settings.join_lobby_port, sizeof g_settings.join_lobby_port, "%d", port);
  text_copy(g_settings.join_ipv4, sizeof g_settings.join_ipv4, "127.0.0.1");
  client_connect();
  for (int i = 0; i < 20000 && client_connect_pending(); ++i) {
    frame();
    platform_sleep_ms(1);
  }
  host = std::make_unique<LinePeer>(server.accept(1000));
  ASSERT_TRUE(host->connected());
  LinePeer fetch = service.accept(1000);
  ASSERT_TRUE(fetch.connected());
  ASSERT_TRUE(public_address_lookup_pending());
  // A pending lookup lengthens the wait for the greeting from just over 150 ms to 3000 ms: nothing
  // at 2999, HELLO one millisecond later.
  clock_advance_fake(2999);
  frame();
  std::string line;
  EXPECT_FALSE(host->read_line(&line, 50)) << line;
  clock_advance_fake(1);
  frame();
  ASSERT_TRUE(host->read_line(&line, 1000));
  // Without the public address, the interface's (if any) goes first.
  std::string first = is_valid_ipv4(own_ipv4) ? own_ipv4 : "-";
  EXPECT_EQ(line, "HELLO DUKE3DLOBBY/2 HOSTY 23513 " + first + " duke3d_w32.exe");
  ASSERT_TRUE(fetch.send_raw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n198.51.100.9"));
  // The response has no Content-Length, so closing the connection is what marks the end of the
  // body.
  fetch.close();
  for (int i = 0; i < 20000 && public_address_lookup_pending(); ++i) {
    frame();
    platform_sleep_ms(1);
  }
  frame();
  ASSERT_TRUE(host->read_line(&line, 1000));
  EXPECT_EQ(line, "HELLO DUKE3DLOBBY/2 HOSTY 23513 198.51.100.9 duke3d_w32.exe");
  clock_advance_fake(5000);
  frame();
  EXPECT_FALSE(host->read_line(&line, 50)) << "the address goes once: " << line;
  // The environment and own_ipv4 outlive this test. Left as they are, they would carry this
  // service and its address into the tests that follow.
  setenv("TALVEX_PUBLIC_IP_V4", "", 1);
  text_copy(own_ipv4, sizeof own_ipv4, "?.?.?.?");
}

// Every line a client sends goes through its link's queue: a reachability report written
// while a map upload and pongs wait half-sent must not land inside one of their lines.
TEST_F(LobbyClient, ReportsNeverSpliceIntoQueuedLinesToASlowHost) {
  std::snprintf(g_settings.game_port, sizeof g_settings.game_port, "%d", free_tcp_port());
  ASSERT_TRUE(connect_client());
  int small = 4096;
  // A small send buffer makes the socket fill up quickly, so lines are left half-sent in the
  // client's queue, the state this test is about.
  setsockopt(g_lobby.host_link, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  host_says({"WELCOME 1 20", "PEERCLR", "PEER 0 Hal 127.0.0.1 23513 0 - 0 0 duke3d_w32.exe",
             "PEER 1 HOSTY * 23513 0 - 0 0 duke3d_w32.exe"});
  std::string map = maps_dir + "/up.map";
  {
    std::ofstream out(map, std::ios::binary);
    // The product wraps modulo 2^32 and the cast keeps eight bits of it: i = 1 gives 2654435761 >>
    // 13 = 324027, stored as 187. The bytes look random but are the same on each run, so a
    // protocol word cannot turn up in the encoded map by chance on some runs only.
    for (int i = 0; i < 300000; ++i) out.put(static_cast<char>((i * 2654435761u) >> 13));
  }
  map_send_to_host(map.c_str());
  std::string wire;
  bool ended = false;
  for (int i = 0; i < 20000 && !ended; ++i) {
    // A round of reports every fourth frame, a ping to answer in each, and a host that
    // takes 8 KB a frame.
    clock_advance_fake(REACH_ROUND_MS / 4);
    host->send_line("PING " + std::to_string(i));
    frame();
    char buf[8192];
    // Reads the socket without waiting, so a frame that brought no data does not stall the loop,
    // and the buffer size limits how much the host takes per frame.
    ssize_t n = recv(host->fd(), buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) wire.append(buf, static_cast<size_t>(n));
    // The newline on both sides accepts MAPEND only as a complete line of its own.
    ended = wire.find("\nMAPEND\n") != std::string::npos;
  }
  ASSERT_TRUE(ended) << (log_has("DISCONNECTED") ? "dropped" : "stuck") << " after " << wire.size() << " bytes";
  int reports = 0;
  int pongs = 0;
  size_t at = 0;
  for (size_t lf; (lf = wire.find('\n', at)) != std::string::npos; at = lf + 1) {
    std::string l = wire.substr(at, lf - at);
    reports += l.rfind("REACHREPORT ", 0) == 0 ? 1 : 0;
    pongs += l.rfind("PONG ", 0) == 0 ? 1 : 0;
    // A protocol word may stand at the start of a line and nowhere else; found further in, it
    // means one line was written into the middle of another.
    for (const char* word : {"REACHREPORT", "PONG", "MAPCHUNK", "MAPSTART", "MAPEND", "HELLO"}) {
      size_t found = l.find(word);
      EXPECT_TRUE(found == std::string::npos || found == 0) << "spliced: " << l.substr(0, 120);
    }
  }
  // 300000 bytes become 400000 Base64 characters, at least 49 frames at 8192 bytes each. That
  // leaves time for about 12 report rounds and many more pings, so both kinds really did compete
  // with the upload.
  EXPECT_GT(reports, 10);
  EXPECT_GT(pongs, 10);
}
