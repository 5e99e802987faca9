// Map transfers against hostile or unlucky peers: a file changed while it streams, a
// refused upload, a stalled upload, names already taken and the per-run cap; a live
// in-process lobby with scripted peers on loopback.
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "lobby/lobby_client_fixture.h"
#include "lobby/lobby_harness.h"
#include "lobby/lobby_map_lines.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_test_support.h"
#include "lobby/map_transfer.h"
#include "lobby/player_rate.h"
#include "lobby/player_table.h"
#include "platform/clock.h"

namespace fs = std::filesystem;

namespace {

int part_files(const std::string& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    n += e.path().filename().string().find(".part") != std::string::npos ? 1 : 0;
  }
  return n;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

struct MapFaults : LobbyHarness {
  void TearDown() override {
    unsetenv("TALVEX_MAP_QUOTA_MB");
    LobbyHarness::TearDown();
  }
  int slot_named(const std::string& name) {
    for (int k = 0; k < MAX_PLAYERS; ++k) {
      if (g_players.slots[k].in_use && name == g_players.slots[k].name) return k;
    }
    return -1;
  }
  // Reads the peer's lines, a frame at a time, until one starts with one of the prefixes
  // (returned) or 60 s passed (only a hang guard; empty then). The lines read are kept.
  std::string read_until(LinePeer& peer, const std::vector<std::string>& prefixes,
                         std::vector<std::string>* seen = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
      frame();
      while (peer.read_line(&line, 1)) {
        if (seen) seen->push_back(line);
        for (const std::string& p : prefixes) {
          if (starts_with(line, p)) return line;
        }
      }
    }
    return "";
  }
};

struct MapClientFaults : LobbyClient {
  void TearDown() override {
    unsetenv("TALVEX_MAP_QUOTA_MB");
    LobbyClient::TearDown();
  }
};

}  // namespace

// A file that changes while it streams (rewritten in place with the same size, or grown)
// stops its stream with MAPABORT: every byte that left is the old file's, no MAPEND
// follows, and the chat says why instead of "[OK]".
TEST_F(MapFaults, MapChangedWhileStreamingIsStoppedNeverMixed) {
  struct Case {
    const char* how;
    bool same_size;
  } cases[] = {{"rewritten", true}, {"grown", false}};
  int port = start_host();
  for (const Case& c : cases) {
    LinePeer ann;
    ASSERT_TRUE(ann.connect("127.0.0.1", port));
    int small = 4096;
    setsockopt(ann.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    frame();
    ann.send_line("HELLO DUKE3DLOBBY/2 Ann 23513 - duke3d_w32.exe");
    ASSERT_TRUE(expect_line(ann, "WELCOME"));
    int k = slot_named("Ann");
    setsockopt(g_players.slots[k].sock, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::string path = maps_dir + "/e9.map";
    const std::string old_bytes = map_pattern(1 << 20);
    maptest::write_file(path, old_bytes);
    // An old file, so that a rewrite within the same clock step still shows.
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
    ASSERT_TRUE(map_send_file(k, path.c_str()));
    for (int i = 0; i < 5; ++i) frame();  // Ann reads nothing yet: the stream waits
    if (c.same_size) {
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(0);
      std::string fresh(old_bytes.size(), 'N');
      f.write(fresh.data(), static_cast<std::streamsize>(fresh.size()));
    } else {
      std::ofstream(path, std::ios::binary | std::ios::app) << std::string(4096, 'N');
    }
    std::vector<std::string> seen;
    std::string end = read_until(ann, {"MAPEND", "MAPABORT"}, &seen);
    EXPECT_EQ(end, "MAPABORT send_failed") << c.how;
    std::string sent;
    for (const std::string& l : seen) {
      if (starts_with(l, "MAPCHUNK ")) sent += map_chunk_bytes(l.substr(9));
    }
    EXPECT_LT(sent.size(), old_bytes.size()) << c.how;
    EXPECT_TRUE(sent == old_bytes.substr(0, sent.size())) << c.how << ": mixed bytes sent";
    EXPECT_TRUE(log_has("!! send: e9.map changed while it was being sent - stopped")) << c.how;
    EXPECT_TRUE(log_has("    [FAILED] Ann did not get e9.map")) << c.how;
    EXPECT_FALSE(log_has("[OK] Ann received")) << c.how;
    ann.send_line("QUIT");
    for (int i = 0; i < 5; ++i) frame();
  }
}

// An upload that stops making progress frees the host's one reception slot after 30 s
// (settable clock): its unfinished file goes, its sender is told, and an honest upload
// then goes through and is passed on.
TEST_F(MapFaults, StalledUploadFreesTheReceptionSlot) {
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  LinePeer bob = join(port, "Bob");
  ann.send_line("MAPSTART slow.map 100000");
  ann.send_line(map_chunk_line("trickle"));
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(part_files(maps_dir), 1);
  clock_advance_fake(MAP_RX_STALL_MS - 1000);
  bob.send_line("MAPSTART honest.map 6");
  ASSERT_TRUE(expect_line(bob, "MAPABORT busy"));
  clock_advance_fake(1000);
  ASSERT_TRUE(expect_line(ann, "MAPABORT refused"));
  EXPECT_TRUE(log_has("!! .MAP TRANSFER ABORTED: nothing received for 30 s (slow.map)"));
  EXPECT_EQ(part_files(maps_dir), 0);
  bob.send_line("MAPSTART honest.map 6");
  bob.send_line(map_chunk_line("abcdef"));
  bob.send_line("MAPEND");
  ASSERT_TRUE(expect_line(ann, "MAPSTART honest.map 6"));
  EXPECT_EQ(maptest::read_file(maps_dir + "/honest.map"), "abcdef");
}

// An upload that sends a byte every 20 s loses the one reception slot soon after the
// grace time (settable clock), and an honest upload a minute later goes through.
TEST_F(MapFaults, TricklingUploadLosesTheReceptionSlot) {
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  LinePeer bob = join(port, "Bob");
  ann.send_line("MAPSTART slow.map 100000");
  for (int s = 0; s < 70; s += 20) {
    ann.send_line(map_chunk_line("t"));
    for (int i = 0; i < 3; ++i) frame();
    clock_advance_fake(20000);
  }
  EXPECT_TRUE(expect_line(ann, "MAPABORT refused"));
  EXPECT_TRUE(log_has("!! .MAP TRANSFER ABORTED: too slow, "));
  EXPECT_EQ(part_files(maps_dir), 0);
  bob.send_raw(map_lines("honest.map", "abcdef", 6));
  ASSERT_TRUE(expect_line(ann, "MAPSTART honest.map 6"));
  EXPECT_EQ(maptest::read_file(maps_dir + "/honest.map"), "abcdef");
}

// A host flooding MAPSTART and MAPABORT: past the burst no start opens a file, and a
// MAPABORT that ends nothing says nothing.
TEST_F(MapClientFaults, MapStartAndAbortFloodsFromTheHost) {
  ASSERT_TRUE(connect_client());
  std::string flood;
  for (int i = 0; i < 200; ++i) flood += "MAPSTART f" + std::to_string(i) + ".map 100\nMAPABORT x\n";
  for (int i = 0; i < 2000; ++i) flood += "MAPABORT x\n";
  host->send_raw(flood);
  for (int i = 0; i < 20; ++i) frame();
  const int burst = static_cast<int>(rate_rule(RATE_MAP_START).burst);
  EXPECT_EQ(log_count("-- receiving .map file: "), burst);
  EXPECT_EQ(log_count("ABORTED BY SENDER"), burst) << "one for each reception, none for the rest";
  EXPECT_EQ(log_count("-- the host sends map start lines too fast: ignoring them --"), 1);
  EXPECT_EQ(part_files(maps_dir), 0);
}

// An upload under a name the host already has for other content is stored beside it
// under its hash and passed on under that name; the host's own file stays. Past the
// run's cap the next upload is refused with a line saying so, and its sender is told.
TEST_F(MapFaults, UploadsNeverReplaceHostFilesAndStopAtTheCap) {
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  LinePeer bob = join(port, "Bob");
  const std::string own = "the host's own first level", theirs = map_pattern(5000);
  maptest::write_file(maps_dir + "/E1L1.map", own);
  const std::string beside = "E1L1-" + map_hash8(theirs) + ".map";
  std::string lines = map_lines("E1L1.map", theirs, theirs.size());
  ann.send_raw(lines);
  std::string start;
  ASSERT_TRUE(expect_line(bob, "MAP " + beside));  // the selection, then the file
  ASSERT_TRUE(expect_line(bob, "MAPSTART ", &start));
  EXPECT_EQ(start, "MAPSTART " + beside + " 5000");
  EXPECT_TRUE(expect_line(ann, "MAP " + beside));
  EXPECT_EQ(maptest::read_file(maps_dir + "/E1L1.map"), own);
  EXPECT_EQ(maptest::read_file(maps_dir + "/" + beside), theirs);
  EXPECT_STREQ(g_lobby.selected_map, beside.c_str());

  setenv("TALVEX_MAP_QUOTA_MB", "0", 1);
  ann.send_raw(map_lines("E2L1.map", theirs, theirs.size()));
  ASSERT_TRUE(expect_line(ann, "MAPABORT refused"));
  EXPECT_TRUE(log_has("!! .MAP REJECTED: maps received in this run reached the limit of 0 MiB"));
  EXPECT_FALSE(fs::exists(maps_dir + "/E2L1.map"));
  EXPECT_EQ(part_files(maps_dir), 0);
}

// The host refuses our upload ("busy") while it sends us a map: the refusal ends the
// upload only, which is not reported as received; the incoming map completes. An upload
// counts as received only once the host selects it, and as failed when the host says
// nothing for 30 s.
TEST_F(MapClientFaults, RefusedUploadLeavesTheIncomingMapAlone) {
  ASSERT_TRUE(connect_client());
  host_says({"MAPSTART in.map 6", map_chunk_line("abc")});
  ASSERT_TRUE(map_rx_active());
  std::string up = maps_dir + "/up.map";
  maptest::write_file(up, map_pattern(2000));
  for (int round = 0; round < 3; ++round) {
    map_send_to_host(up.c_str());
    std::string line;
    bool sent = false;
    for (int i = 0; i < 3000 && !sent; ++i) {
      frame();
      while (host->read_line(&line, 1)) sent = sent || line == "MAPEND";
    }
    ASSERT_TRUE(sent);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(log_count("[OK] host received up.map"), round == 2 ? 1 : 0) << "before the host's answer";
    if (round == 0) {
      host_says({"MAPABORT busy"});
      EXPECT_TRUE(log_has("!! .MAP UPLOAD REFUSED BY HOST: busy"));
      EXPECT_TRUE(log_has("    [FAILED] host did not get up.map"));
      EXPECT_TRUE(map_rx_active()) << "the refusal ended the incoming map";
      host_says({map_chunk_line("def"), "MAPEND"});
      EXPECT_EQ(maptest::read_file(maps_dir + "/in.map"), "abcdef");
    } else if (round == 1) {
      host_says({"MAP up-" + map_hash8(map_pattern(2000)) + ".map"});
      EXPECT_TRUE(log_has("    [OK] host received up.map"));
    } else {  // a host that never answers: the upload is not counted after 30 s
      clock_advance_fake(29999);
      frame();
      EXPECT_EQ(log_count("    [FAILED] host did not get up.map"), 1);
      clock_advance_fake(1);
      frame();
      EXPECT_EQ(log_count("    [FAILED] host did not get up.map"), 2);
      EXPECT_EQ(log_count("    [OK] host received up.map"), 1);
    }
  }
}

// A hostile host pushes a map under the name of one the player has and selects it: the
// player's file stays, the pushed one is kept beside it and selected under that name.
// Past the run's cap nothing more is stored.
TEST_F(MapClientFaults, HostCannotReplaceAPlayersMap) {
  ASSERT_TRUE(connect_client());
  const std::string mine = "my own first level", pushed = map_pattern(3000);
  maptest::write_file(maps_dir + "/E1L1.map", mine);
  std::string lines = map_lines("E1L1.map", pushed, pushed.size()) + "MAP E1L1.map\n";
  host->send_raw(lines);
  for (int i = 0; i < 20; ++i) frame();
  const std::string beside = "E1L1-" + map_hash8(pushed) + ".map";
  EXPECT_EQ(maptest::read_file(maps_dir + "/E1L1.map"), mine);
  EXPECT_EQ(maptest::read_file(maps_dir + "/" + beside), pushed);
  EXPECT_STREQ(g_lobby.selected_map, beside.c_str());

  setenv("TALVEX_MAP_QUOTA_MB", "0", 1);
  host->send_raw(map_lines("E1L2.map", pushed, pushed.size()));
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_TRUE(log_has("!! .MAP REJECTED: maps received in this run reached the limit of 0 MiB"));
  EXPECT_FALSE(fs::exists(maps_dir + "/E1L2.map"));
  EXPECT_EQ(part_files(maps_dir), 0);
}
