// The join and host forms' rules: pasting an address, the fill from a chosen room, BACK.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "app/app_state.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "lobby/player_table.h"
#include "ui/screens/join_form.h"
#include "ui/screens/join_settings_screen.h"
#include "ui/screens/settings_forms.h"

namespace {
// Checks how pasted text, a chosen room, BACK and a picked maps path change the launcher's global
// state. The functions under test are judged by what they leave in g_settings, g_lobby, g_app and
// g_status_line, so each test starts from fresh values. TearDown resets the first three again for
// whatever test runs next in the same process.
class JoinForm : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_reset_defaults();
    g_lobby = LobbyState();
    g_app = AppState();
    // A known text to start from: the row that pastes only a port expects it to be still there.
    status_set("%s", "READY.");
  }
  void TearDown() override {
    settings_reset_defaults();
    g_lobby = LobbyState();
    g_app = AppState();
  }
};
}  // namespace

TEST_F(JoinForm, PastedAddresses) {
  struct Case {
    const char* pasted;
    int family;
    const char* v4;
    const char* v6;
    const char* port;
    const char* status;
  } cases[] = {
      {"[2001:db8::7]:24000", 6, "", "2001:db8::7", "24000", "PASTED IPv6 -> 2001:db8::7 : 24000"},
      {"[fd77::1]:23514", 6, "", "fd77::1", "23514", "PASTED IPv6 -> fd77::1 : 23514"},
      {"10.0.0.5:23514", 4, "10.0.0.5", "", "23514", "PASTED IPv4 -> 10.0.0.5 : 23514"},
      {"10.0.0.5", 4, "10.0.0.5", "", "23514", "PASTED IPv4 -> 10.0.0.5 : 23514"},
      {"2001:db8::9", 6, "", "2001:db8::9", "23514", "PASTED IPv6 -> 2001:db8::9 : 23514"},
      {" 192.168.1.4:30000\nsecond line", 4, "192.168.1.4", "", "30000",
       "PASTED IPv4 -> 192.168.1.4 : 30000"},
      {":24000", 4, "", "", "24000", "READY."},  // only the port changes
      {"talvex://join/203.0.113.7:24000\n", 4, "203.0.113.7", "", "24000",
       "PASTED IPv4 -> 203.0.113.7 : 24000"},
      {"TALVEX://JOIN/[2001:db8::7]", 6, "", "2001:db8::7", "23514",
       "PASTED IPv6 -> 2001:db8::7 : 23514"},
      // A refused link changes nothing, the port included.
      {"talvex://join/10.0.0.9:24000?password=x", 4, "", "", "23514",
       "invite link refused: it carries a query \"?password=x\""},
      {"talvex://join/lobby.example:24000", 4, "", "", "23514",
       "invite link refused: not an IPv4 address or a bracketed IPv6 address (names are not "
       "looked up): \"lobby.example\""},
  };
  for (const Case& c : cases) {
    SetUp();
    join_paste_text(c.pasted);
    EXPECT_EQ(g_settings.join_family, c.family) << c.pasted;
    EXPECT_STREQ(g_settings.join_ipv4, c.v4) << c.pasted;
    EXPECT_STREQ(g_settings.join_ipv6, c.v6) << c.pasted;
    EXPECT_STREQ(g_settings.join_lobby_port, c.port) << c.pasted;
    EXPECT_STREQ(g_status_line, c.status) << c.pasted;
    // Rows that yield no address (only a port, or a refused link) have nothing to compare here. No
    // row expects both families, so the one that is filled is the target.
    if (c.v4[0] || c.v6[0]) {
      EXPECT_STREQ(g_lobby.last_target, c.v4[0] ? c.v4 : c.v6);
    }
  }
}

TEST_F(JoinForm, FillFromARoom) {
  // Starts as a host, so the 0 checked below shows that the fill itself turned this into a join.
  g_lobby.hosting = 1;
  // The last argument picks the family. With 0 the choice is left to the function, which takes
  // IPv4 when both addresses are given; the 6 further down overrides that.
  join_form_fill("10.1.2.3", "fd00::5", 24001, 0);
  EXPECT_EQ(g_settings.join_family, 4);
  EXPECT_STREQ(g_settings.join_ipv4, "10.1.2.3");
  EXPECT_STREQ(g_settings.join_ipv6, "fd00::5");
  EXPECT_STREQ(g_settings.join_lobby_port, "24001");
  EXPECT_EQ(g_lobby.hosting, 0);
  EXPECT_EQ(g_app.return_to_irc, 1);
  EXPECT_EQ(g_app.screen, JOIN_CFG);
  EXPECT_STREQ(g_settings.join_password, "");

  join_form_fill(nullptr, "fd00::6", 24002, 0);  // only IPv6: selected even after IPv4
  EXPECT_EQ(g_settings.join_family, 6);
  // A null address does not clear its field: this is still the text from the first fill.
  EXPECT_STREQ(g_settings.join_ipv4, "10.1.2.3");
  join_form_fill("10.1.2.4", "fd00::7", 24003, 6);  // the v6 button of a dual room
  EXPECT_EQ(g_settings.join_family, 6);
  EXPECT_STREQ(g_settings.join_ipv6, "fd00::7");
}

TEST_F(JoinForm, BackGoesToTheMenuWithoutIrc) {
  // The wish to return to IRC is set, yet it must not win while there is no channel to return to.
  g_app.return_to_irc = 1;
  g_lobby.hosting = 1;
  g_app.screen = HOST_CFG;
  settings_form_back(1);  // IRC is not in a channel here
  EXPECT_EQ(g_app.screen, MENU);
}

// The folder picker answers with the folder; a dialog program answering with a file in
// it gives that file's folder.
TEST_F(JoinForm, MapsFolderFromAPickedFolderOrFile) {
  // A writable array, because mkdtemp replaces the X's in place; afterwards it holds the real
  // path.
  char tmpl[] = "/tmp/talvex-maps-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string map = dir + "/e1l1.map";
  // An empty file is enough: the last row needs a path that exists as a file, not a readable map.
  std::fclose(std::fopen(map.c_str(), "w"));
  struct Case {
    std::string answer, maps_dir;
  } cases[] = {
      {"/home/p/empty-maps", "/home/p/empty-maps"},  // a folder, even one without maps
      {"/home/p/maps/", "/home/p/maps"},
      {"C:\\maps\\", "C:\\maps"},
      {"C:\\", "C:\\"},
      {map, dir},
  };
  // A trailing separator is dropped, so "/home/p/maps/" gives "/home/p/maps", but "C:\" keeps its
  // own, since "C:" alone would no longer name the drive's root.
  for (const Case& c : cases) {
    maps_folder_chosen(c.answer.c_str());
    EXPECT_EQ(std::string(g_settings.maps_dir), c.maps_dir) << c.answer;
    EXPECT_EQ(std::string(g_status_line), "MAPS DIR: " + c.maps_dir) << c.answer;
  }
  // The file goes first because rmdir removes only an empty directory.
  std::remove(map.c_str());
  rmdir(dir.c_str());
}
