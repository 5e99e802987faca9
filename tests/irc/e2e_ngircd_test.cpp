// Against a real ngircd on loopback: the session in this process and a second client
// (a plain IRC client scripted by the test) meet in the lobby channels, chat, and find
// each other's rooms. Runs over IPv4 and IPv6.
#include <regex>
#include <string>

#include "app/app_state.h"
#include "app/navigation.h"
#include "app/settings.h"
#include "window/app_window.h"
#include "irc/chat_commands.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "irc/ngircd_server.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/clock.h"
#include "platform/text_copy.h"
#include "net/net_test_support.h"

namespace {
// Drives the session through its public calls and compares its state and log with what a second
// client received from the same server. A typical test joins the second client first, so that it
// sees the session arrive, then connects the session, acts, and waits on either side for the
// effect. Session, lobby and settings are globals that a test writes directly, for instance to
// pose as a host. Long waits are skipped by moving a fake clock, while the network traffic is
// real. Checks that nothing was sent rely on a marker line that arrives after it.
void submit(const std::string& text) {
  char input[160];
  text_copy(input, sizeof input, text.c_str());
  irc_chat_submit(input);
}

// The state alone is not enough: each of the three lobby channels has its own flag, and a test
// that uses the second or third must not start before that flag is set.
bool all_lobbies_joined() {
  return g_irc.state == IRC_IN_CHANNEL && g_irc.lobby_joined[0] && g_irc.lobby_joined[1] &&
         g_irc.lobby_joined[2];
}
}  // namespace

// The parameter is the loopback address, used for both the session and the other client, so each
// test runs once per address family.
class E2eIrcNgircd : public IrcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  NgircdServer ngircd;

  void SetUp() override {
    IrcTest::SetUp();
    // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body, so no test runs
    // without a server.
    if (!NgircdServer::available()) GTEST_SKIP() << "ngircd is not installed (package ngircd)";
    ASSERT_TRUE(ngircd.start()) << "ngircd did not start";
    set_irc_server(GetParam(), ngircd.port());
  }

  bool connect_other(PeerLines* other, const std::string& nick, const std::string& channels) {
    return irc_peer_join(other, GetParam(), ngircd.port(), nick, channels);
  }

  // irc_connect only starts the connection; pumping carries it through registration and the joins.
  // The other client should be connected before this if it is to see the session's JOIN.
  bool session_in_channel() {
    irc_connect();
    return pump_irc_until(all_lobbies_joined);
  }
};

TEST_P(E2eIrcNgircd, TwoClientsMeetChatAndMessagePrivately) {
  PeerLines bob;
  ASSERT_TRUE(connect_other(&bob, "Bob", "#TalvexLauncher,#duke3d-rooms"));
  ASSERT_TRUE(session_in_channel()) << irc_log_text();
  EXPECT_TRUE(irc_log_has("*** registered with "));
  EXPECT_TRUE(irc_log_has("*** you joined #TalvexLauncher ***"));
  ASSERT_TRUE(pump_irc_until([] { return user_find("Bob") >= 0 && user_find("Duke") >= 0; }));
  // Bob was in the channel first, so the server relays Duke's JOIN to him.
  EXPECT_TRUE(bob.wait_containing(":Duke!"));

  ASSERT_TRUE(bob.send("PRIVMSG #TalvexLauncher :hi duke"));
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("<Bob> hi duke"); }));
  submit("hello bob");
  EXPECT_TRUE(bob.wait_containing("PRIVMSG #TalvexLauncher :hello bob"));
  ASSERT_TRUE(bob.send("PRIVMSG Duke :psst"));
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("[PM <Bob>] psst"); }));
  submit("/msg Bob over here");
  EXPECT_TRUE(bob.wait_containing("PRIVMSG Bob :over here"));
  submit("/me waves");
  EXPECT_TRUE(bob.wait_containing("PRIVMSG #TalvexLauncher :\001ACTION waves\001"));

  // Cat comes after the session, so she reaches the user list through a JOIN line and not through
  // the NAMES reply that listed Bob.
  PeerLines cat;
  ASSERT_TRUE(connect_other(&cat, "Cat", "#TalvexLauncher"));
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("-- Cat joined --"); }));
  cat.send("QUIT :bye");
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("-- Cat left --"); }));
  EXPECT_EQ(user_find("Cat"), -1);
}

TEST_P(E2eIrcNgircd, RoomsOfAnotherClientAppearAndDisappear) {
  PeerLines bob;
  ASSERT_TRUE(connect_other(&bob, "Bob", "#duke3d-rooms"));
  ASSERT_TRUE(session_in_channel()) << irc_log_text();
  auto listed = [] { return room_find("Bob") >= 0; };
  auto gone = [] { return room_find("Bob") < 0; };

  // Fields are separated by spaces, so names carry underscores instead: Big_Game is read back as
  // "Big Game". The order is IPv4, IPv6, port, locked, label, mode.
  bob.send("PRIVMSG #duke3d-rooms :!ROOM 203.0.113.9 2001:db8::9 23600 1 Big_Game Team_Dukematch");
  ASSERT_TRUE(pump_irc_until(listed));
  // This refers to the live table, so the fields are read before the next pump can remove the
  // room.
  const RoomEntry& room = g_irc.rooms[room_find("Bob")];
  EXPECT_STREQ(room.ipv4, "203.0.113.9");
  EXPECT_STREQ(room.ipv6, "2001:db8::9");
  EXPECT_EQ(room.port, 23600);
  EXPECT_EQ(room.locked, 1);
  EXPECT_STREQ(room.label, "Big Game");
  EXPECT_STREQ(room.mode, "Team Dukematch");

  bob.send("PRIVMSG #duke3d-rooms :!ROOMOFF");
  ASSERT_TRUE(pump_irc_until(gone));

  // A dash holds the place of a missing IPv6 address or mode, which keeps the later fields in
  // position.
  bob.send("PRIVMSG #duke3d-rooms :!ROOM 203.0.113.9 - 23600 0 x -");
  ASSERT_TRUE(pump_irc_until(listed));
  // A room that is not announced again expires. After 89000 ms it must still be listed; 1001 ms
  // more makes 90001 and it must be gone.
  clock_advance_fake(89000);
  // The condition is never true, so this pumps for its full time and gives the session the chance
  // to drop the room too early. The result is ignored on purpose.
  pump_irc_until([] { return false; }, 100);
  EXPECT_TRUE(listed());
  clock_advance_fake(1001);
  ASSERT_TRUE(pump_irc_until(gone));

  // A host that quits without !ROOMOFF must lose its room as well, with no wait for the expiry.
  bob.send("PRIVMSG #duke3d-rooms :!ROOM 203.0.113.9 - 23600 0 x -");
  ASSERT_TRUE(pump_irc_until(listed));
  bob.send("QUIT :gone");
  ASSERT_TRUE(pump_irc_until(gone));
}

TEST_P(E2eIrcNgircd, HostedRoomIsAnnouncedToOthersAndWithdrawn) {
  PeerLines bob;
  ASSERT_TRUE(connect_other(&bob, "Bob", "#TalvexLauncher,#TalvexLauncher-2,#duke3d-rooms"));
  ASSERT_TRUE(session_in_channel()) << irc_log_text();
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.5");
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "C:\\games\\duke3d_w32.exe");
  // No call asks for the announcement: hosting, return_to_irc and a known address are enough. The
  // label is the file name without its folder, and a dash stands for the mode.
  g_lobby.hosting = 1;
  g_app.return_to_irc = 1;
  const std::string room = ":!ROOM 203.0.113.5 - 23514 0 duke3d_w32.exe -";
  for (const char* channel : IRC_LOBBY_CHANNELS) {
    EXPECT_TRUE(bob.wait_containing(std::string("PRIVMSG ") + channel + " " + room)) << channel;
  }
  // What the other launcher received reads back into the same room.
  std::string heard = bob.lines.back();
  room_handle_text("Listener", heard.substr(heard.find("!ROOM ") + 6).c_str());
  ASSERT_GE(room_find("Listener"), 0);
  EXPECT_STREQ(g_irc.rooms[room_find("Listener")].ipv4, "203.0.113.5");
  EXPECT_EQ(g_irc.rooms[room_find("Listener")].port, 23514);
  // Without this clear the first announcement would satisfy the wait below, and the repeat after
  // 30000 ms would go untested.
  bob.lines.clear();
  clock_advance_fake(30000);
  EXPECT_TRUE(bob.wait_containing("PRIVMSG #TalvexLauncher " + room));
  room_withdraw();
  EXPECT_TRUE(bob.wait_containing("PRIVMSG #duke3d-rooms :!ROOMOFF"));
  irc_disconnect();
  EXPECT_TRUE(bob.wait_containing("QUIT :\"leaving\""));  // ngircd quotes the reason
}

// The nick in use gets two digits, such as Duke42, while the setting keeps "Duke", so the
// substitute does not replace the player's choice.
TEST_P(E2eIrcNgircd, TakenNickGetsANumberedOne) {
  PeerLines first;
  ASSERT_TRUE(connect_other(&first, "Duke", "#TalvexLauncher"));
  ASSERT_TRUE(session_in_channel()) << irc_log_text();
  EXPECT_TRUE(std::regex_match(std::string(g_irc.nick), std::regex("Duke[0-9][0-9]"))) << g_irc.nick;
  EXPECT_STREQ(g_settings.irc_nick, "Duke");
  EXPECT_TRUE(first.wait_containing(":" + std::string(g_irc.nick) + "!"));
}

TEST_P(E2eIrcNgircd, ChatCommandsAgainstARealServer) {
  PeerLines bob;
  ASSERT_TRUE(connect_other(&bob, "Bob", "#games"));
  ASSERT_TRUE(session_in_channel()) << irc_log_text();

  submit("/join games");
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("*** you joined #games ***"); }));
  EXPECT_STREQ(g_irc.chat_channel, "#games");
  ASSERT_TRUE(pump_irc_until([] { return user_find("Bob") >= 0; }));
  EXPECT_TRUE(bob.wait_containing(":Duke!"));

  submit("/names");
  // Nothing is pumped between the command and this check, so the reply can't have refilled the
  // list yet.
  EXPECT_EQ(g_irc.user_count, 0);
  ASSERT_TRUE(pump_irc_until([] { return user_find("Bob") >= 0 && user_find("Duke") >= 0; }));

  submit("/switch #TalvexLauncher");
  EXPECT_STREQ(g_irc.chat_channel, "#TalvexLauncher");
  // Duke's presence shows that the new channel's names have arrived; only then does Bob's absence
  // mean something, as he is in #games alone.
  ASSERT_TRUE(pump_irc_until([] { return user_find("Duke") >= 0; }));
  EXPECT_EQ(user_find("Bob"), -1);
  // "/leave" acts on the channel shown, and a lobby can't be left, so #games has to be shown again
  // first.
  submit("/switch #games");
  submit("/leave");
  EXPECT_TRUE(bob.wait_containing("PART #games"));
  EXPECT_STREQ(g_irc.chat_channel, "#TalvexLauncher");

  submit("/raw PRIVMSG Bob :raw hello");
  EXPECT_TRUE(bob.wait_containing("PRIVMSG Bob :raw hello"));
  submit("/list");
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("-- End of LIST"); })) << irc_log_text();

  submit("/nick Nukem");
  ASSERT_TRUE(pump_irc_until([] { return std::string(g_settings.irc_nick) == "Nukem"; }));
  EXPECT_TRUE(irc_log_has("-- Duke is now known as Nukem --"));
  // After registration a taken nick is only reported. The session keeps Nukem and stays in its
  // channels, and no numbered nick is tried as it is while connecting.
  submit("/nick Bob");
  ASSERT_TRUE(pump_irc_until([] { return irc_log_has("-- Nickname already in use"); }));
  EXPECT_STREQ(g_settings.irc_nick, "Nukem");
  EXPECT_EQ(g_irc.state, IRC_IN_CHANNEL);
}

// What the other player sees of a refused or purely local command: nothing, up to a marker
// line sent after it.
bool nothing_before_marker(PeerLines* peer, const std::string& unwanted) {
  // The marker travels on the same connection as the earlier commands, so whatever they sent
  // reaches the peer before it. It goes to the channel shown in the chat, which the peer must have
  // joined.
  submit("marker-line");
  if (!peer->wait_containing(":marker-line")) return false;
  for (const std::string& line : peer->lines) {
    if (line.find(unwanted) != std::string::npos) return false;
  }
  // A marker left here would end the next call's wait at once, before the new lines had arrived.
  peer->lines.clear();
  return true;
}

TEST_P(E2eIrcNgircd, RefusedAndLocalCommandsSendNothing) {
  PeerLines bob;
  ASSERT_TRUE(connect_other(&bob, "Bob", "#TalvexLauncher,#duke3d-rooms"));
  ASSERT_TRUE(session_in_channel()) << irc_log_text();
  submit("/switch #duke3d-rooms");
  submit("/part");
  EXPECT_TRUE(irc_log_has("-- can't leave a lobby (room discovery). switch instead --"));
  EXPECT_TRUE(nothing_before_marker(&bob, "PART"));
  EXPECT_STREQ(g_irc.chat_channel, "#duke3d-rooms");
  submit("/leave");
  // The log already holds this text from "/part", so only the count shows that "/leave" was
  // refused too.
  EXPECT_EQ(irc_log_count("-- can't leave a lobby (room discovery). switch instead --"), 2);
  submit("/frobnicate now");
  EXPECT_TRUE(irc_log_has("-- unknown command: /frobnicate now (try /help) --"));
  EXPECT_TRUE(nothing_before_marker(&bob, "frobnicate"));
  submit("/help");
  EXPECT_TRUE(irc_log_has("   /join #channel    join a channel + view its chat"));
  EXPECT_TRUE(nothing_before_marker(&bob, "help"));
}

// The game lobby's input: with the IRC view on, a line goes to the first lobby channel
// whatever the IRC lobby shows; "/alert" goes to the game lobby's host, never to IRC.
TEST_P(E2eIrcNgircd, LobbyInputReachesTheChannelAndAlertTheHost) {
  PeerLines bob;
  ASSERT_TRUE(connect_other(&bob, "Bob", "#TalvexLauncher,#duke3d-rooms"));
  ASSERT_TRUE(session_in_channel()) << irc_log_text();
  // Shows another channel first, so the line below can reach #TalvexLauncher only through the
  // lobby input's own routing.
  submit("/switch #duke3d-rooms");
  char input[160];
  text_copy(input, sizeof input, "gg all");
  lobby_chat_submit(input, 1);
  EXPECT_TRUE(bob.wait_containing("PRIVMSG #TalvexLauncher :gg all"));
  EXPECT_TRUE(irc_log_has("<Duke> gg all"));

  StreamPair host;  // the game lobby's link to its host
  // The session side writes to one end of the pair, and the test reads the other end as the host
  // would.
  g_lobby.host_link = host.a;
  g_lobby.alert_at = 0;
  text_copy(input, sizeof input, "/Alert");
  lobby_chat_submit(input, 1);
  // Taken back before host goes out of scope, so g_lobby does not keep a socket that belongs to
  // this test.
  g_lobby.host_link = NET_NO_SOCKET;
  EXPECT_STREQ(input, "");
  EXPECT_EQ(host.read_all_available(), "ALERT _\n");
  EXPECT_TRUE(nothing_before_marker(&bob, "lert"));
}

// A room hosted from the IRC lobby: its game mode and a switched executable reach the
// channel, and leaving the lobby withdraws it and leads back to the IRC lobby.
TEST_P(E2eIrcNgircd, HostFromIrcLobbyAnnouncesModeAndSwitchAndWithdrawsOnLeaving) {
  PeerLines bob;
  ASSERT_TRUE(connect_other(&bob, "Bob", "#TalvexLauncher"));
  ASSERT_TRUE(session_in_channel()) << irc_log_text();
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.5");
  text_copy(g_lobby.game_mode, sizeof g_lobby.game_mode, "Team Dukematch");
  g_lobby.hosting = 1;
  g_app.return_to_irc = 1;
  EXPECT_TRUE(bob.wait_containing(":!ROOM 203.0.113.5 - 23514 0 duke3d_w32.exe Team_Dukematch"));
  // A new file name changes the label, so switch_executable has to announce again: /games/eduke32
  // appears as eduke32, with the mode unchanged.
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "/games/eduke32");
  switch_executable();
  EXPECT_TRUE(bob.wait_containing(":!ROOM 203.0.113.5 - 23514 0 eduke32 Team_Dukematch"));
  ASSERT_GE(room_find("Duke"), 0);

  g_app.screen = LOBBY;
  lobby_leave();
  EXPECT_TRUE(bob.wait_containing("PRIVMSG #TalvexLauncher :!ROOMOFF"));
  // The session lists its own room under its own nick, so withdrawing must clear it here as well
  // as in the channel.
  EXPECT_EQ(room_find("Duke"), -1);
  EXPECT_EQ(g_lobby.hosting, 0);
  // The screen is checked only after navigation_apply, which carries out the change that leaving
  // asked for.
  navigation_apply();
  EXPECT_EQ(g_app.screen, IRC_LOBBY);
  EXPECT_EQ(g_app.return_to_irc, 0);
}

// Hosted from the menu, the room stays private: a switched executable announces nothing
// and leaving withdraws nothing.
TEST_P(E2eIrcNgircd, HostFromMenuNeverAnnounces) {
  PeerLines bob;
  ASSERT_TRUE(connect_other(&bob, "Bob", "#TalvexLauncher"));
  ASSERT_TRUE(session_in_channel()) << irc_log_text();
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.5");
  g_lobby.hosting = 1;
  // This flag is what sets the test apart from a room hosted in the IRC lobby; address and hosting
  // are the same.
  g_app.return_to_irc = 0;
  switch_executable();
  g_app.screen = LOBBY;
  lobby_leave();
  navigation_apply();
  EXPECT_EQ(g_app.screen, MENU);
  // "!ROOM" is also the start of "!ROOMOFF", so one search covers both the announcement and the
  // withdrawal.
  EXPECT_TRUE(nothing_before_marker(&bob, "!ROOM"));
}

// The server goes away and comes back on the same port: the session returns to every
// channel and announces its room again, without a click.
TEST_P(E2eIrcNgircd, ServerRestartBringsTheSessionAndItsRoomBack) {
  g_app.screen = IRC_LOBBY;
  ASSERT_TRUE(session_in_channel()) << irc_log_text();
  submit("/join #clanwar");
  // #clanwar is counted apart from the lobby channels; it must be remembered for the rejoin.
  ASSERT_TRUE(pump_irc_until([] { return g_irc.extra_count == 1; }));
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.5");
  g_lobby.hosting = 1;
  g_app.return_to_irc = 1;
  ASSERT_TRUE(pump_irc_until([] { return room_find("Duke") >= 0; }));

  ASSERT_TRUE(ngircd.restart());
  // A running countdown shows that the session has noticed the loss and is waiting to reconnect.
  ASSERT_TRUE(pump_irc_until([] { return irc_reconnect_seconds_left() > 0; }, 5000)) << irc_log_text();
  // The observer joins while the session still waits on the fake clock; joining later, it could
  // miss the JOINs and the announcement checked below.
  PeerLines observer;
  ASSERT_TRUE(connect_other(&observer, "Watcher", "#duke3d-rooms,#clanwar"));
  // Ends the countdown without waiting 5 real seconds.
  clock_advance_fake(5000);
  EXPECT_TRUE(observer.wait_containing("PRIVMSG #duke3d-rooms :!ROOM 203.0.113.5 - 23514 0", 5000))
      << irc_log_text();
  EXPECT_TRUE(observer.has_containing(":Duke!"));
  EXPECT_TRUE(observer.has_containing("JOIN :#clanwar"));
  EXPECT_TRUE(all_lobbies_joined());
}

INSTANTIATE_TEST_SUITE_P(E2eLoopback, E2eIrcNgircd, ::testing::Values("127.0.0.1", "::1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] == ':' ? "Ipv6" : "Ipv4");
                         });
