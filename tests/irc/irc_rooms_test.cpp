// The rooms table: parsing announcements, refreshing, expiry, and the own announcements.
#include <string>

#include "app/app_state.h"
#include "app/settings.h"
#include "args/args_schema.h"
#include "irc/irc_fixture.h"
#include "irc/irc_session.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

// Each row gives the fields in the order IPv4, IPv6, port, locked flag, label and mode, with "-"
// for an absent address. The accepted rows show that one usable address and a port from 1 to 65535
// are enough, and that words after the mode are ignored. The long run of nines checks that a
// number too large for an integer is refused and does not wrap into a valid port.
TEST_F(IrcTest, AnnouncementsAreValidatedBeforeListing) {
  struct Case {
    const char* text;
    bool listed;
  } cases[] = {
      {"203.0.113.5 - 23514", true},
      {"- 2001:db8::5 23514 0 a b", true},
      {"203.0.113.5 - 23514 0 x y extra words", true},
      {"- - 23514 0 a b", false},
      {"203.0.113.5 - 0 0 a b", false},
      {"203.0.113.5 - 70000 0 a b", false},
      {"203.0.113.5 - 99999999999999999999 0 a b", false},
      {"203.0.113.5 - -5 0 a b", false},
      {"?.?.?.? 2001:db8::5 23514 0 a b", false},
      {"0.0.0.0 - 23514", false},
      {"999.1.1.1 - 23514", false},
      {"- ::1 23514", false},
      {"- ::ffff:10.0.0.1 23514", false},
      {"- nonsense 23514", false},
      {"203.0.113.5 -", false},
      {"203.0.113.5 - port", false},
      {"", false},
      {"   ", false},
  };
  for (const Case& c : cases) {
    // Without this reset the row for "ann" from an earlier case would still be there, and every
    // rejected text would appear to be listed.
    g_irc.room_count = 0;
    room_handle_text("ann", c.text);
    EXPECT_EQ(g_irc.room_count, c.listed ? 1 : 0) << c.text;
  }
}

// The nick is the key of a row: the second announcement spells it differently and replaces every
// field of the first, so the count stays 1.
TEST_F(IrcTest, AnnouncementDefaultsAndRefreshByNickInAnyCase) {
  room_handle_text("ann", "203.0.113.5 - 23514");
  ASSERT_EQ(g_irc.room_count, 1);
  EXPECT_EQ(g_irc.rooms[0].locked, 0);
  EXPECT_STREQ(g_irc.rooms[0].label, "?");
  EXPECT_STREQ(g_irc.rooms[0].mode, "-");
  clock_advance_fake(5000);
  // The flag 7 is stored as 1, and underscores stand for the spaces that a field on the wire
  // cannot contain. The 43-character mode is cut to 39.
  room_handle_text("ANN", "198.51.100.1 - 2000 7 Big_Game Capture_The_Flag_With_A_Very_Long_Mode_Name");
  ASSERT_EQ(g_irc.room_count, 1);
  EXPECT_STREQ(g_irc.rooms[0].ipv4, "198.51.100.1");
  EXPECT_EQ(g_irc.rooms[0].port, 2000);
  EXPECT_EQ(g_irc.rooms[0].locked, 1);
  EXPECT_STREQ(g_irc.rooms[0].label, "Big Game");
  EXPECT_EQ(std::string(g_irc.rooms[0].mode).size(), 39u);
  EXPECT_EQ(g_irc.rooms[0].last_seen_ms, clock_ms());
}

TEST_F(IrcTest, RoomsExpireNinetySecondsAfterTheLastAnnouncement) {
  room_handle_text("old", "203.0.113.5 - 23514");
  clock_advance_fake(1500);
  room_handle_text("new", "203.0.113.6 - 23514");
  clock_advance_fake(89000);  // old: 90.5 s, new: 89 s
  room_expire();
  ASSERT_EQ(g_irc.room_count, 1);
  EXPECT_STREQ(g_irc.rooms[0].nick, "new");
  // Removal ignores case as well. The empty nick is then tried on an empty table, which must stay
  // at 0.
  room_remove("NEW");
  room_remove("");
  EXPECT_EQ(g_irc.room_count, 0);
}

TEST_F(IrcTest, UsersTableIgnoresEmptyDuplicateAndOverflow) {
  user_add("");
  user_add("Bob");
  user_add("bob");
  EXPECT_EQ(g_irc.user_count, 1);
  // Bob already holds one slot, so the names u0 to u(IRC_MAX_USERS - 2) fit and the last 73 are
  // dropped.
  for (int i = 0; i < IRC_MAX_USERS + 72; ++i) user_add(("u" + std::to_string(i)).c_str());
  EXPECT_EQ(g_irc.user_count, IRC_MAX_USERS);
  user_remove("BOB");
  EXPECT_EQ(g_irc.user_count, IRC_MAX_USERS - 1);
  // Removing the first user moves the others down in order. Had the last entry been put into the
  // gap, a different name would be here.
  EXPECT_STREQ(g_irc.users[0], "u0");
  // The freed last slot takes the new nick, cut from 40 characters to 31.
  user_add(std::string(40, 'z').c_str());
  EXPECT_EQ(std::string(g_irc.users[IRC_MAX_USERS - 1]), std::string(31, 'z'));
}

TEST(IrcChannelName, SanitizeChannel) {
  // Commas, blanks and control characters are dropped, then "#" is put in front unless the name
  // already starts with "#" or "&". A name with nothing left after that becomes the default
  // channel. The literal with \x7f is split in two because the "b" after it would otherwise be
  // read as another hex digit.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"games", "#games"},       {"&x", "&x"},           {"#", "#TalvexLauncher"},
      {"a,b c", "#abc"},         {"", "#TalvexLauncher"}, {" \t ", "#TalvexLauncher"},
      {"#a\x01\x7f" "b", "#ab"}, {",", "#TalvexLauncher"},
  };
  for (const Case& c : cases) {
    char channel[64];
    text_copy(channel, sizeof channel, c.in);
    sanitize_channel(channel);
    EXPECT_STREQ(channel, c.out) << c.in;
  }
  // The name fills the buffer to its last byte, so there is no room to put "#" in front without
  // cutting. The result is limited to 49 characters: "#" and 48 others.
  char longest[64];
  text_copy(longest, sizeof longest, std::string(63, 'q').c_str());
  sanitize_channel(longest);
  EXPECT_EQ(std::string(longest), "#" + std::string(48, 'q'));
}

class HostingIrc : public ScriptedIrc {
 protected:
  // The base set-up runs first so that it cannot overwrite the address and program path, which the
  // announcements below are built from.
  void SetUp() override {
    ScriptedIrc::SetUp();
    text_copy(own_ipv4, sizeof own_ipv4, "203.0.113.5");
    text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "C:\\games\\duke3d_w32.exe");
  }
};

TEST_F(HostingIrc, HostAnnouncesEveryThirtySecondsToJoinedLobbies) {
  ASSERT_TRUE(bring_in_channel());
  g_lobby.hosting = 1;
  g_app.return_to_irc = 1;
  // Drops the lines recorded while joining, so the counts below cover announcements only.
  client.lines.clear();
  ASSERT_TRUE(client.sync());
  const std::string room = " :!ROOM 203.0.113.5 - 23514 0 duke3d_w32.exe -";
  EXPECT_EQ(client.count("PRIVMSG #TalvexLauncher" + room), 1);
  EXPECT_EQ(client.count("PRIVMSG #TalvexLauncher-2" + room), 1);
  EXPECT_EQ(client.count("PRIVMSG #duke3d-rooms" + room), 1);
  ASSERT_GE(room_find("Duke"), 0);  // the host sees its own room

  // One millisecond short of the interval the count must still be 1. The single millisecond added
  // further down completes 30000 and brings the second announcement.
  clock_advance_fake(29999);
  ASSERT_TRUE(client.sync());
  EXPECT_EQ(client.count("PRIVMSG #TalvexLauncher" + room), 1);
  text_copy(g_lobby.game_mode, sizeof g_lobby.game_mode, "Team Dukematch");
  text_copy(own_ipv6, sizeof own_ipv6, "fd00::1");  // not global: not published
  g_settings.room_password_on = 1;
  text_copy(g_settings.room_password, sizeof g_settings.room_password, "pw");
  // Marks the second lobby as not joined, so neither the next announcement nor the later
  // withdrawal may go there.
  g_irc.lobby_joined[1] = 0;
  clock_advance_fake(1);
  ASSERT_TRUE(client.sync());
  const std::string second = " :!ROOM 203.0.113.5 - 23514 1 duke3d_w32.exe Team_Dukematch";
  EXPECT_TRUE(client.has("PRIVMSG #TalvexLauncher" + second));
  EXPECT_FALSE(client.has("PRIVMSG #TalvexLauncher-2" + second));
  EXPECT_TRUE(client.has("PRIVMSG #duke3d-rooms" + second));
  // The wire carries Team_Dukematch, while the host's own row shows the mode with its space.
  EXPECT_STREQ(g_irc.rooms[room_find("Duke")].mode, "Team Dukematch");

  client.lines.clear();
  room_withdraw();
  ASSERT_TRUE(client.sync());
  EXPECT_TRUE(client.has("PRIVMSG #TalvexLauncher :!ROOMOFF"));
  EXPECT_FALSE(client.has("PRIVMSG #TalvexLauncher-2 :!ROOMOFF"));
  EXPECT_TRUE(client.has("PRIVMSG #duke3d-rooms :!ROOMOFF"));
}

TEST_F(HostingIrc, NoAnnouncementWithoutReturnToIrc) {
  ASSERT_TRUE(bring_in_channel());
  g_lobby.hosting = 1;
  g_app.return_to_irc = 0;
  // Twice the announcing interval, so a missing line cannot be put down to the timer.
  clock_advance_fake(60000);
  ASSERT_TRUE(client.sync());
  EXPECT_FALSE(client.has_prefix("PRIVMSG #TalvexLauncher :!ROOM"));
}

TEST_F(HostingIrc, LabelIsTheSchemaTitleUnlessItIsTheDefault) {
  ASSERT_TRUE(bring_in_channel());
  // The schema is global, so its title is kept here for the last line to put back.
  char saved[sizeof g_args_schema.title];
  text_copy(saved, sizeof saved, g_args_schema.title);
  struct Case {
    const char* title;
    const char* label;
  } cases[] = {{"EDuke32 Args", "EDuke32 Args"}, {"json args", "duke3d_w32.exe"}, {"", "duke3d_w32.exe"}};
  for (const Case& c : cases) {
    text_copy(g_args_schema.title, sizeof g_args_schema.title, c.title);
    // Called directly, this updates the host's own row at once, with no need to move the clock or
    // sync. With the title "json args" or an empty one, the label falls back to the file name at
    // the end of exe_path.
    room_announce();
    EXPECT_STREQ(g_irc.rooms[room_find("Duke")].label, c.label) << c.title;
  }
  ASSERT_TRUE(client.sync());
  EXPECT_TRUE(client.has("PRIVMSG #TalvexLauncher :!ROOM 203.0.113.5 - 23514 0 EDuke32_Args -"));
  text_copy(g_args_schema.title, sizeof g_args_schema.title, saved);
}
