#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "lobby/lobby_harness.h"
#include "lobby/lobby_map_lines.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "support/launcher_process.h"
#include "support/wait_until.h"

namespace {
using LobbyHostHardening = LobbyHarness;

void send_map(LinePeer& peer, const std::string& name, const std::string& bytes,
              size_t announced) {
  peer.send_raw(map_lines(name, bytes, announced));
}

// Reads a relayed map off a peer: MAPSTART name size, chunks, MAPEND.
bool receive_map(LobbyHarness& h, LinePeer& peer, std::string* header, std::string* bytes) {
  if (!h.expect_line(peer, "MAPSTART ", header)) return false;
  std::string line;
  for (int i = 0; i < 200000; ++i) {
    if (!peer.read_line(&line, 0)) {
      h.frame();
      if (!peer.read_line(&line, 5)) continue;
    }
    if (line == "MAPEND") return true;
    if (line.rfind("MAPCHUNK ", 0) == 0) *bytes += map_chunk_bytes(line.substr(9));
  }
  return false;
}

// Runs host frames (1 ms apart, at most 20 s) while a sender thread is busy.
void pump_until(const std::atomic<bool>& done) {
  for (int i = 0; i < 20000 && !done; ++i) {
    lobby_poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string table_of(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (l == "PEERCLR") out.clear();
    if (l.rfind("PEER ", 0) == 0) out += l.substr(0, l.find(' ', 7)) + "\n";
  }
  return out;
}
}  // namespace

// A client that stops reading is dropped as a lost connection once its socket stays full,
// and the others keep getting lines and a table without it.
TEST_F(LobbyHostHardening, StalledReaderIsDroppedAndOthersCarryOn) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  LinePeer stalled = join(port, "Sid");
  int small = 4096;
  setsockopt(stalled.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  std::atomic<bool> stop{false};
  std::atomic<long> drained{0};
  std::thread drain([&] {
    char buf[65536];
    while (!stop) {
      ssize_t n = recv(a.fd(), buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) drained += n;
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::string big(20000, 'x');
  int rounds = 0;
  while (!log_has("*** Sid DROPPED ***") && rounds < 3000) {
    send_chat(big.c_str());
    frame();
    ++rounds;
  }
  stop = true;
  drain.join();
  EXPECT_TRUE(log_has("*** Sid DROPPED ***")) << rounds << " chat lines";
  EXPECT_EQ(log_count("DROPPED"), 1);
  EXPECT_FALSE(g_players.slots[2].in_use);
  EXPECT_TRUE(g_players.slots[1].in_use);
  a.send_line("CHAT after");
  ASSERT_TRUE(expect_line(a, "CHAT Ann after"));
  ping_round();
  std::vector<std::string> lines = collect(a, 5);
  EXPECT_EQ(table_of(lines), "PEER 0 HOSTY\nPEER 1 Ann\n");
}

// Everything waiting on a link is read in one frame (up to the per-frame bound), not one
// 32 KB read per frame.
TEST_F(LobbyHostHardening, OneFrameReadsSeveralBuffersOfLines) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  std::string text(20000, 'y');
  std::string burst;
  for (int i = 0; i < 5; ++i) burst += "CHAT " + text + "\n";
  ASSERT_TRUE(a.send_raw(burst));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  lobby_poll();
  EXPECT_EQ(log_count("<Ann> yyy"), 5);
}

TEST_F(LobbyHostHardening, ClientMapIsRelayedOnlyWhenComplete) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  LinePeer b = join(port, "Bob");
  LinePeer c = join(port, "Cid");
  std::string map = map_pattern(1000);

  send_map(a, "short.map", map.substr(0, 500), 1000);
  std::vector<std::string> seen = collect(b, 20);
  EXPECT_TRUE(log_has("!! .MAP TRUNCATED: got 500 of 1000 bytes"));
  for (const std::string& l : seen) EXPECT_NE(l.rfind("MAPSTART", 0), 0u) << l;

  // Chunks from another client cannot feed Ann's reception.
  a.send_line("MAPSTART dm1.map 1000");
  frame();
  c.send_line(map_chunk_line(std::string(384, 'Z')));
  frame();
  for (size_t off = 0; off < map.size(); off += 384) {
    a.send_line(map_chunk_line(map.substr(off, 384)));
  }
  a.send_line("MAPEND");
  std::string header, bytes;
  ASSERT_TRUE(expect_line(b, "MAP dm1.map"));
  ASSERT_TRUE(receive_map(*this, b, &header, &bytes));
  EXPECT_EQ(header, "MAPSTART dm1.map 1000");
  EXPECT_EQ(bytes, map);
  bytes.clear();
  ASSERT_TRUE(receive_map(*this, c, &header, &bytes));
  EXPECT_EQ(bytes, map);
  EXPECT_EQ(read_file(maps_dir + "/dm1.map"), map);
  EXPECT_STREQ(g_lobby.selected_map, "dm1.map");
}

// The hostile inputs of one connection leave the honest players and the table intact.
TEST_F(LobbyHostHardening, HostileClientsLeaveHonestPlayersIntact) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  LinePeer b = join(port, "Bob");
  LinePeer silent;  // connects and never sends a byte
  ASSERT_TRUE(silent.connect("127.0.0.1", port));
  frame();

  LinePeer evil = join(port, "Eve");
  std::string garbage;
  for (int i = 0; i < 10000; ++i) garbage += "\x01zz" + std::to_string(i) + " \xff\t PEER 9\n";
  std::atomic<bool> flooded{false};
  std::thread flood([&] { flooded = evil.send_raw(garbage); });
  pump_until(flooded);
  flood.join();
  ASSERT_TRUE(flooded);
  collect(a, 20);
  const char* hostile[] = {
      "HELLO DUKE3DLOBBY/2 " "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN 0 999.1.1.1 " "x",
      "MAPSTART ../x.map 10",
      "MAPSTART c:x.map 10",
      "MAPSTART a/b.map 10",
      "MAPSTART a\\b.map 10",
      "MAPSTART",
  };
  for (const char* line : hostile) evil.send_line(line);
  // Map starts are rate-limited per player: the rest come from a second hostile player
  // that has its whole share, and who leaves afterwards.
  LinePeer vic = join(port, "Vic");
  const char* more[] = {
      "MAPSTART big.map 4194305",
      "MAPSTART neg.map -5",
      "MAPSTART my.level.map 10",
      "MAPCHUNK AAAA",
      "MAPSTART over.map 10",
      "MAPCHUNK " "QUFBQUFBQUFBQUFBQUFBQUFBQUFB",
      "MAPCHUNK AAAA",
      "MAPEND",
      "READY 99999999999999999999",
      "SETTEAM -99999999999999999",
      "PONG -1",
      "MYEXE",
  };
  for (const char* line : more) vic.send_line(line);
  collect(a, 20);
  vic.close();
  ASSERT_TRUE(wait_until([&] { frame(); return !g_players.slots[5].in_use; }, 5000));
  EXPECT_TRUE(log_has("!! .MAP TRANSFER REJECTED: unsafe filename"));
  EXPECT_EQ(log_count("!! .MAP TRANSFER REJECTED: unsafe filename"), 4);
  EXPECT_TRUE(log_has("!! .MAP TRANSFER REJECTED: size 4194305 out of range"));
  EXPECT_TRUE(log_has("!! .MAP REJECTED: multiple dots in name"));
  EXPECT_TRUE(log_has("!! .MAP TRANSFER ABORTED: overflow"));
  std::ifstream over(maps_dir + "/over.map");
  EXPECT_FALSE(over.good()) << "an aborted reception leaves no file";

  for (int i = 0; i < 300; ++i) {  // connect and drop
    LinePeer p;
    ASSERT_TRUE(p.connect("127.0.0.1", port));
    p.close();
    frame();
  }
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(g_players.slots[3].name[0] ? std::string(g_players.slots[3].name) : "", "JOINING");
  std::string eve = g_players.slots[4].name;
  EXPECT_EQ(eve, "Eve");  // the HELLO with an over-long name was no line at all
  a.send_line("CHAT still fine");
  ASSERT_TRUE(expect_line(b, "CHAT Ann still fine"));
  ping_round();
  std::vector<std::string> lines = collect(b, 10);
  // The connection still greeting holds its seat but is no player: it has no row.
  EXPECT_EQ(table_of(lines), "PEER 0 HOSTY\nPEER 1 Ann\nPEER 2 Bob\nPEER 4 Eve\n");
  EXPECT_EQ(count_players(), 5);
}

// A line far longer than the receive buffer is discarded piece by piece; the link stays.
TEST_F(LobbyHostHardening, HugeLineWithoutLineFeedIsDiscarded) {
  int port = start_host();
  LinePeer a = join(port, "Ann");
  LinePeer b = join(port, "Bob");
  std::string huge(8 * 1024 * 1024, 'q');
  std::atomic<bool> sent{false};
  std::thread t([&] { sent = a.send_raw(huge); });
  pump_until(sent);
  t.join();
  ASSERT_TRUE(sent);
  a.send_line("\nCHAT ok");
  ASSERT_TRUE(expect_line(b, "CHAT Ann ok"));
  EXPECT_EQ(count_players(), 3);
}
