// A new player against ngircd and InspIRCd as public networks run them: 9-character nicks,
// nicks already taken, a first lobby channel that will not have us, a server that goes
// away and comes back.
#include <regex>
#include <string>

#include "app/app_state.h"
#include "app/settings.h"
#include "irc/chat_commands.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "irc/public_irc_server.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
// Connects the session under a nick one character too long for the server and follows how it still
// gets into the lobby channels. Each test prepares the server through a peer first, by holding a
// nick or closing the first lobby, because the session must meet the obstacle while it connects.
// What counts is where the session ends up: the nick in use, the channel its chat writes to, and
// the room it announces. The parameter picks the server program, and both must lead to the same
// results.
bool all_lobbies_joined() {
  return g_irc.state == IRC_IN_CHANNEL && g_irc.lobby_joined[0] && g_irc.lobby_joined[1] &&
         g_irc.lobby_joined[2];
}
}  // namespace

class E2ePublicServer : public IrcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  PublicIrcServer server{GetParam()};

  void SetUp() override {
    IrcTest::SetUp();
    if (!server.available()) GTEST_SKIP() << server.kind << " is not installed (package " << server.package() << ")";
    ASSERT_TRUE(server.start()) << server.kind << " did not start";
    set_irc_server("127.0.0.1", server.port());
    // Ten characters, one over the limit of nine, so every test here begins with a refused nick.
    text_copy(g_settings.irc_nick, sizeof g_settings.irc_nick, "DukePlayer");
  }

  bool peer_join(PeerLines* peer, const std::string& nick, const std::string& channels) {
    return irc_peer_join(peer, "127.0.0.1", server.port(), nick, channels);
  }
};

// The server answers the long nick with 432 and does not shorten it, so the session itself must
// cut it to nine characters and try again.
TEST_P(E2ePublicServer, DefaultNickJoinsWithAFittingNick) {
  irc_connect();
  ASSERT_TRUE(pump_irc_until(all_lobbies_joined)) << irc_log_text();
  EXPECT_STREQ(g_irc.nick, "DukePlaye");
  EXPECT_TRUE(irc_log_has("-- nick DukePlayer refused (432"));
  ASSERT_TRUE(pump_irc_until([] { return user_find("DukePlaye") >= 0; }));
}

// Two refusals in a row: DukePlayer is too long and DukePlaye is taken. The digits replace
// letters, so 7 letters and 2 digits, such as DukePla42, still make nine.
TEST_P(E2ePublicServer, CollisionWithANineLetterHolderGetsANumberedNick) {
  PeerLines holder;
  ASSERT_TRUE(peer_join(&holder, "DukePlaye", "#TalvexLauncher"));
  irc_connect();
  ASSERT_TRUE(pump_irc_until(all_lobbies_joined)) << irc_log_text();
  EXPECT_TRUE(std::regex_match(std::string(g_irc.nick), std::regex("DukePla[0-9][0-9]"))) << g_irc.nick;
  EXPECT_TRUE(holder.wait_containing(":" + std::string(g_irc.nick) + "!"));
}

TEST_P(E2ePublicServer, RefusedFirstLobbyMovesChatToTheSecond) {
  PeerLines op;
  ASSERT_TRUE(peer_join(&op, "Op", "#TalvexLauncher"));
  // Mode +i makes the channel invite-only, and the server then answers a JOIN with 473.
  op.send("MODE #TalvexLauncher +i");
  ASSERT_TRUE(op.wait_containing("MODE #TalvexLauncher "));  // "+i" or ":+i"
  irc_connect();
  // Waits for the second and third lobby only; all_lobbies_joined would time out, since the first
  // never lets the session in.
  ASSERT_TRUE(pump_irc_until([] { return g_irc.lobby_joined[1] && g_irc.lobby_joined[2]; })) << irc_log_text();
  EXPECT_TRUE(irc_log_has("!! lobby #TalvexLauncher refused the join (473): "));
  EXPECT_STREQ(g_irc.chat_channel, "#TalvexLauncher-2");
  PeerLines bob;
  ASSERT_TRUE(peer_join(&bob, "Bob", "#TalvexLauncher-2"));
  char input[160];
  text_copy(input, sizeof input, "can you read this");
  irc_chat_submit(input);
  EXPECT_TRUE(bob.wait_containing("PRIVMSG #TalvexLauncher-2 :can you read this"));
}

// A ban on the player's address refuses the first lobby just the same (474).
TEST_P(E2ePublicServer, BannedFromTheFirstLobbyChatsInTheSecond) {
  PeerLines op;
  ASSERT_TRUE(peer_join(&op, "Op", "#TalvexLauncher"));
  // The mask goes by nick. It matches DukePlaye and also a numbered nick such as DukePla42, so a
  // retry under another number would not get past it.
  op.send("MODE #TalvexLauncher +b DukePla*!*@*");
  ASSERT_TRUE(op.wait_containing("MODE #TalvexLauncher +b"));
  irc_connect();
  ASSERT_TRUE(pump_irc_until([] { return g_irc.lobby_joined[1] && g_irc.lobby_joined[2]; })) << irc_log_text();
  EXPECT_TRUE(irc_log_has("!! lobby #TalvexLauncher refused the join (474): "));
  EXPECT_STREQ(g_irc.chat_channel, "#TalvexLauncher-2");
  // The header counts the refused lobby apart, so 2/3 does not look like a join still in progress.
  EXPECT_EQ(irc_header_title_text(), "// IRC #TalvexLauncher-2  [lobbies: 2/3, 1 refused]");
}

TEST_P(E2ePublicServer, ServerComingBackBringsTheSessionAndItsRoomBack) {
  g_app.screen = IRC_LOBBY;
  irc_connect();
  ASSERT_TRUE(pump_irc_until(all_lobbies_joined)) << irc_log_text();
  text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.5");
  g_lobby.hosting = 1;
  g_app.return_to_irc = 1;
  // Looks under g_irc.nick because the room is listed under the shortened nick and not the one in
  // the settings.
  ASSERT_TRUE(pump_irc_until([] { return room_find(g_irc.nick) >= 0; }));

  // Stopping and starting are separate steps here, so the session has to notice the loss while
  // nothing listens on the port.
  server.halt();
  ASSERT_TRUE(pump_irc_until([] { return irc_reconnect_seconds_left() > 0; }, 5000)) << irc_log_text();
  ASSERT_TRUE(server.restart()) << server.kind << " did not start again";
  PeerLines observer;
  ASSERT_TRUE(peer_join(&observer, "Watcher", "#duke3d-rooms"));
  // Moved only once the server is back and the observer has joined, so the attempt that follows
  // succeeds and is seen.
  clock_advance_fake(5000);
  EXPECT_TRUE(observer.wait_containing("PRIVMSG #duke3d-rooms :!ROOM 203.0.113.5 - 23514 0", 5000))
      << irc_log_text();
  EXPECT_TRUE(observer.has_containing(":DukePlaye!"));
  EXPECT_TRUE(all_lobbies_joined());
}

INSTANTIATE_TEST_SUITE_P(PublicServers, E2ePublicServer, ::testing::Values("ngircd", "inspircd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return public_server_name(info.param);
                         });
