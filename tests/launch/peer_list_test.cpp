/*
 * Checks how a launch turns the player table into netlist.txt: an interface line, the mode, then
 * one allow line for each usable peer. Tests fill the shared lobby state with add_player,
 * sometimes adding a connection, a last target or an executable path, then call write_peer_list.
 * They compare the exact file bytes, and some also check the returned path, the chat log or the
 * status line. The table has to be filled before the call, because slot order decides both the
 * allow order and the P numbers in warnings.
 */
#include <netinet/in.h>
#include <sys/socket.h>

#include "launch/launch_ops.h"
#include "launch_fixture.h"

namespace {

struct PeerListTest : LaunchFixture {
  std::string written() { return read_file(dir + "/netlist.txt"); }
};

TEST_F(PeerListTest, HostPrefersAnnouncedIpv4InFallback) {
  g_lobby.hosting = 1;
  add_player("Ann", "self", "", 23513, 1);
  add_player("Bob", "192.0.2.10", "198.51.100.7", 23513);
  add_player("Cy", "10.0.0.5", "", 23520);
  char path[260];
  ASSERT_TRUE(write_peer_list(path, sizeof path));
  EXPECT_EQ(written(),
            "interface 0.0.0.0:23513\r\nmode peer\r\nallow 198.51.100.7:23513\r\n"
            "allow 10.0.0.5:23520\r\n");
  EXPECT_EQ(std::string(path), dir + "/netlist.txt");
  std::string log = chat_text();
  EXPECT_NE(log.find("-- netlist interface: 0.0.0.0:23513 --\n-- netlist mode: IPv4 FALLBACK --\n"
                     "-- netlist allow: 198.51.100.7:23513 --\n-- netlist allow: 10.0.0.5:23520 --\n"
                     "-- netlist written: " + dir + "/netlist.txt --\n"),
            std::string::npos)
      << log;
}

// A client's table as the host broadcast it: the host's slot says "self".
struct ClientCase {
  // A global address here becomes the interface line; with an empty or link-local one (fe80::9)
  // the file says [::] instead.
  const char* own_v6;
  const char* p2_address;
  // Empty in all four rows, so p2_address alone decides the third player's line.
  const char* p2_ipv4;
  const char* expected;
};

TEST_F(PeerListTest, ClientWritesHostRealAddressAndChoosesFamily) {
  const ClientCase cases[] = {
      {"2001:db8::10", "2001:db8::2", "",
       "interface [2001:db8::10]:23513\r\nmode peer\r\nallow [2001:db8::1]:23513\r\n"
       "allow [2001:db8::2]:23513\r\n"},
      {"2001:db8::10", "198.51.100.20", "",
       "interface [2001:db8::10]:23513\r\nmode peer\r\nallow [2001:db8::1]:23513\r\n"
       "allow [::ffff:198.51.100.20]:23513\r\n"},
      {"", "2001:db8::2", "",
       "interface [::]:23513\r\nmode peer\r\nallow [2001:db8::1]:23513\r\n"
       "allow [2001:db8::2]:23513\r\n"},
      {"fe80::9", "::ffff:203.0.113.4", "",
       "interface [::]:23513\r\nmode peer\r\nallow [2001:db8::1]:23513\r\n"
       "allow [::ffff:203.0.113.4]:23513\r\n"},
  };
  for (const ClientCase& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each case needs a fresh table, since the expected text has exactly two allow lines and
    // players left from the previous case would add more.
    table_init();
    text_copy(own_ipv6, 65, c.own_v6);
    // The host's slot says only "self", so its allow line has to come from the address this client
    // joined.
    text_copy(g_lobby.last_target, sizeof g_lobby.last_target, "[2001:db8::1]");
    add_player("Ann", "self", "", 23513);
    add_player("Me", "self", "", 23513, 1);
    add_player("Cy", c.p2_address, c.p2_ipv4, 23513);
    char path[260];
    ASSERT_TRUE(write_peer_list(path, sizeof path));
    EXPECT_EQ(written(), c.expected);
  }
}

// The connected socket's peer address must win over last_target, which is set to a different
// address on purpose.
TEST_F(PeerListTest, ClientTakesHostAddressFromItsConnection) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // The bind left the port at 0, so the system picked one; getsockname reads it back for the
  // connect below. The connect completes from the listen backlog, without an accept.
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  g_lobby.host_link = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(g_lobby.host_link, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  text_copy(g_lobby.last_target, sizeof g_lobby.last_target, "192.0.2.99");
  add_player("Ann", "self", "", 23513);
  add_player("Me", "self", "", 23513, 1);
  char path[260];
  // EXPECT rather than ASSERT, so that a failure still reaches the closes below.
  EXPECT_TRUE(write_peer_list(path, sizeof path));
  close(g_lobby.host_link);
  close(listener);
  // The descriptor is closed, and its number could be reused, so the shared lobby must not keep
  // it.
  g_lobby.host_link = NET_NO_SOCKET;
  EXPECT_EQ(written(), "interface 0.0.0.0:23513\r\nmode peer\r\nallow 127.0.0.1:23513\r\n");
}

// One usable peer is enough for success. Warnings count slots from 0 with the host's own included,
// so Ghost is P1 and Lan is P2.
TEST_F(PeerListTest, SkipsPeersWithoutUsableAddress) {
  g_lobby.hosting = 1;
  add_player("Ann", "self", "", 23513, 1);
  add_player("Ghost", "?", "", 23513);         // nothing known on the host
  add_player("Lan", "fe80::5", "", 23513);     // link-local only: not IPv6-first, no IPv4
  add_player("Ok", "fe80::6", "203.0.113.9", 23514);
  char path[260];
  ASSERT_TRUE(write_peer_list(path, sizeof path));
  EXPECT_EQ(written(), "interface 0.0.0.0:23513\r\nmode peer\r\nallow 203.0.113.9:23514\r\n");
  std::string log = chat_text();
  EXPECT_NE(log.find("!! warn: peer P1 has no usable IP, skip\n"), std::string::npos) << log;
  EXPECT_NE(log.find("!! peer P2 has no usable IPv4 address, skip\n"), std::string::npos) << log;
}

// Six's global IPv6 address alone switches the list to IPv6 first, although the host has set no
// IPv6 address of its own. Lan's link-local address does not count, and the warning then names
// both families.
TEST_F(PeerListTest, IPv6FirstSkipsPeerWithNeitherFamily) {
  g_lobby.hosting = 1;
  add_player("Ann", "self", "", 23513, 1);
  add_player("Six", "2001:db8::2", "", 23513);
  add_player("Lan", "fe80::5", "", 23513);
  char path[260];
  ASSERT_TRUE(write_peer_list(path, sizeof path));
  EXPECT_NE(chat_text().find("!! peer P2 has no usable IPv6/IPv4 address, skip"), std::string::npos);
}

// The header is written before the peers are counted, so a failed call still leaves a file with
// two lines.
TEST_F(PeerListTest, NoUsablePeerAbortsAndKeepsHeader) {
  g_lobby.hosting = 1;
  add_player("Ann", "self", "", 23513, 1);
  char path[260];
  EXPECT_FALSE(write_peer_list(path, sizeof path));
  EXPECT_EQ(written(), "interface 0.0.0.0:23513\r\nmode peer\r\n");
  std::string log = chat_text();
  EXPECT_NE(log.find("-- netlist: no remote peers yet --"), std::string::npos);
  EXPECT_NE(log.find("!! no valid peers to allow \xE2\x80\x94 the game would hang waiting !!"),
            std::string::npos);
  EXPECT_STREQ(g_status_line, "ABORTED: no peers in netlist.txt");
}

// With neither a connection nor a last target, "self" in slot 0 cannot be resolved. No other peer
// remains, so the call fails too.
TEST_F(PeerListTest, ClientWithoutHostAddressSkipsHostSlot) {
  add_player("Ann", "self", "", 23513);
  add_player("Me", "self", "", 23513, 1);
  char path[260];
  EXPECT_FALSE(write_peer_list(path, sizeof path));
  EXPECT_NE(chat_text().find("!! warn: peer P0 has no usable IP, skip"), std::string::npos);
}

TEST_F(PeerListTest, FileGoesBesideTheExecutable) {
  g_lobby.hosting = 1;
  add_player("Ann", "self", "", 23513, 1);
  add_player("Bob", "10.0.0.2", "", 23513);
  // Created relative to the working directory, which is the fixture's dir; the returned path stays
  // relative like exe_path.
  ASSERT_EQ(mkdir("game", 0755), 0);
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "game/duke3d");
  char path[260];
  ASSERT_TRUE(write_peer_list(path, sizeof path));
  EXPECT_STREQ(path, "game/netlist.txt");
  EXPECT_FALSE(read_file(dir + "/game/netlist.txt").empty());
  // Backslash paths split the same way.
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "game\\duke3d.exe");
  ASSERT_TRUE(write_peer_list(path, sizeof path));
  EXPECT_STREQ(path, "game/netlist.txt");
}

TEST_F(PeerListTest, UnwritableDirectoryFails) {
  g_lobby.hosting = 1;
  add_player("Ann", "self", "", 23513, 1);
  // A usable peer, so the failure can come only from the folder that does not exist.
  add_player("Bob", "10.0.0.2", "", 23513);
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "missing/duke3d");
  char path[260];
  EXPECT_FALSE(write_peer_list(path, sizeof path));
  EXPECT_STREQ(g_status_line, "ERROR: COULD NOT WRITE missing/netlist.txt");
}

}  // namespace
