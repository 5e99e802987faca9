// Faults found in review and by hostile peers, each against a live in-process host with
// scripted clients on loopback.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "app/message_log.h"
#include "lobby/link_out.h"
#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/clock.h"

namespace {

// A client whose receive buffer is tiny, so that its host's socket fills at once when it
// stops reading.
LinePeer connect_small_reader(int port) {
  LinePeer peer;
  EXPECT_TRUE(peer.connect("127.0.0.1", port));
  int small = 4096;
  setsockopt(peer.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  return peer;
}

void write_bytes(const std::string& path, size_t n) {
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < n; ++i) out.put(static_cast<char>((i * 2654435761u) >> 13));
}

struct LobbyFaults : LobbyHarness {
  void TearDown() override {
    unsetenv("TALVEX_SEND_QUEUE_LIMIT");
    LobbyHarness::TearDown();
  }
  // The host's own socket buffer for that player, made small so that a queue forms.
  void shrink_host_side(const std::string& name) {
    int small = 16384;
    setsockopt(g_players.slots[slot_named(name)].sock, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  }
  int slot_named(const std::string& name) {
    for (int k = 0; k < MAX_PLAYERS; ++k) {
      if (g_players.slots[k].in_use && name == g_players.slots[k].name) return k;
    }
    return -1;
  }
  // Runs frames (each followed by step) until done() holds; the 60 s ceiling is only a
  // hang guard.
  template <typename Done, typename Step>
  bool frames_until(Done done, Step step) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      frame();
      step();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return done();
  }
  bool frames_until_log(const std::string& needle) {
    return frames_until([&] { return log_has(needle); }, [] {});
  }
};

}  // namespace

// A client that never reads while the room chats: its queue grows past the limit and it
// is dropped; a reading player keeps its seat and gets every line in order. (The host
// talks: a player's own chat is held to a steady rate long before a queue could fill.)
TEST_F(LobbyFaults, NeverReadingClientIsDroppedAtItsQueueLimit) {
  setenv("TALVEX_SEND_QUEUE_LIMIT", "262144", 1);
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  LinePeer nemo = connect_small_reader(port);
  frame();
  nemo.send_line("HELLO DUKE3DLOBBY/2 Nemo 23513 - duke3d_w32.exe");
  ASSERT_TRUE(expect_line(ann, "PEER 2 Nemo"));
  shrink_host_side("Nemo");
  int sent = 0;
  int echoed = 0;
  bool in_order = true;
  std::string line;
  frames_until([&] { return log_has("*** Nemo DROPPED ***"); },
               [&] {
                 if (sent < 4000) send_chat((std::to_string(sent++) + " " + std::string(1000, 'f')).c_str());
                 while (ann.read_line(&line, 0)) {
                   if (line.rfind("CHAT HOSTY ", 0) != 0) continue;
                   in_order = in_order && line.rfind("CHAT HOSTY " + std::to_string(echoed) + " ", 0) == 0;
                   ++echoed;
                 }
               });
  EXPECT_TRUE(log_has("*** Nemo DROPPED ***"));
  EXPECT_FALSE(log_has("*** Ann DROPPED ***"));
  EXPECT_TRUE(in_order);
  EXPECT_EQ(slot_named("Nemo"), -1);
  ann.send_line("CHAT still here");
  EXPECT_TRUE(expect_line(ann, "CHAT Ann still here"));
}

// A map to a client that stopped reading stays in its queue without counting against the
// size limit; the client goes once no byte was taken for the stall time (settable clock),
// while a slow reader with the same map in flight keeps its seat.
TEST_F(LobbyFaults, StalledReaderGoesAfterTheStallTimeSlowReaderStays) {
  int port = start_host();
  LinePeer slow = join(port, "Slow");
  LinePeer stuck = connect_small_reader(port);
  frame();
  stuck.send_line("HELLO DUKE3DLOBBY/2 Stuck 23513 - duke3d_w32.exe");
  ASSERT_TRUE(expect_line(slow, "PEER 2 Stuck"));
  shrink_host_side("Stuck");
  shrink_host_side("Slow");
  std::string path = maps_dir + "/big.map";
  write_bytes(path, 3 * 1024 * 1024);
  map_send_to_all(path.c_str());

  std::string line;
  for (int i = 0; i < 29; ++i) {  // 29 s with no byte taken by Stuck
    frame();
    for (int r = 0; r < 20 && slow.read_line(&line, 0); ++r) {
    }
    clock_advance_fake(1000);
  }
  EXPECT_FALSE(log_has("DROPPED"));
  for (int i = 0; i < 3; ++i) {
    clock_advance_fake(1000);
    frame();
    for (int r = 0; r < 20 && slow.read_line(&line, 0); ++r) {
    }
  }
  EXPECT_TRUE(log_has("*** Stuck DROPPED ***"));
  EXPECT_TRUE(log_has("    [FAILED] Stuck did not get big.map"));
  // The slow reader gets the whole map and stays.
  bool got = false;
  EXPECT_TRUE(frames_until([&] { return got; },
                           [&] { while (slow.read_line(&line, 0)) got = got || line == "MAPEND"; }));
  EXPECT_TRUE(frames_until_log(">>> .MAP PARTIAL — only 1/2 peers got it"));
  EXPECT_FALSE(log_has("*** Slow DROPPED ***"));
  EXPECT_NE(slot_named("Slow"), -1);
}

// READY 0 / READY 1 handled while the match is being started starts nothing more: each
// client receives LAUNCH once.
TEST_F(LobbyFaults, ReadyToggledDuringTheStartLaunchesOnce) {
  int port = start_host();
  LinePeer bob = join(port, "Bob");
  LinePeer ann = join(port, "Ann");
  toggle_ready();
  ann.send_line("READY 1");
  ASSERT_TRUE(expect_line(bob, "PEER"));
  for (int i = 0; i < 20; ++i) frame();
  ASSERT_EQ(g_players.slots[slot_named("Ann")].ready, 1);
  // Ann's double click waits in the host's socket when Bob's READY starts the match.
  ann.send_raw("READY 0\nREADY 1\n");
  bob.send_line("READY 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<std::string> lines = collect(ann, 20);
  EXPECT_EQ(count_prefix(lines, "LAUNCH"), 1);
  EXPECT_EQ(count_prefix(collect(bob, 2), "LAUNCH"), 1);
}

// A connection that never greets keeps no seat: after 15 s from its accept it is closed
// and freed, with or without a password. Until then it is no player: no chat, no row.
TEST_F(LobbyFaults, SilentConnectionIsNoPlayerAndLosesItsSeat) {
  for (const char* password : {static_cast<const char*>(nullptr), "pw"}) {
    SCOPED_TRACE(password ? "with password" : "open room");
    int port = start_host(password);
    LinePeer ann;
    ASSERT_TRUE(ann.connect("127.0.0.1", port));
    frame();
    if (password) {
      std::string challenge;
      ASSERT_TRUE(expect_line(ann, "CHALLENGE", &challenge));
      ann.send_line("AUTH 0000000000000000000000000000000000000000");
      collect(ann, 5);
      EXPECT_TRUE(ann.wait_closed());  // a wrong password: what a silent slot meets too
      lobby_shutdown();
      continue;
    }
    ann.send_line("HELLO DUKE3DLOBBY/2 Ann 23513 - duke3d_w32.exe");
    ASSERT_TRUE(expect_line(ann, "WELCOME"));
    LinePeer silent;
    ASSERT_TRUE(silent.connect("127.0.0.1", port));
    frame();
    ann.send_line("CHAT hello");
    std::vector<std::string> ann_lines = collect(ann, 10);
    ping_round();
    for (const std::string& l : collect(ann, 5)) ann_lines.push_back(l);
    EXPECT_EQ(count_prefix(ann_lines, "PEER 2"), 0) << "no row for a connection still greeting";
    force_start();
    std::vector<std::string> silent_lines = collect(silent, 10);
    EXPECT_EQ(count_prefix(silent_lines, "CHAT"), 0);
    EXPECT_EQ(count_prefix(silent_lines, "LAUNCH"), 0);
    EXPECT_EQ(count_prefix(silent_lines, "PEER"), 0);
    lobby_shutdown();
  }
  for (const char* password : {static_cast<const char*>(nullptr), "pw"}) {
    SCOPED_TRACE(password ? "with password" : "open room");
    log_clear(&chat_log);
    int port = start_host(password);
    int mentions = log_count("127.0.0.1");
    LinePeer silent;
    ASSERT_TRUE(silent.connect("127.0.0.1", port));
    frame();
    ASSERT_EQ(count_players(), 2);
    clock_advance_fake(14999);
    frame();
    EXPECT_EQ(count_players(), 2);
    clock_advance_fake(1);
    frame();
    EXPECT_EQ(count_players(), 1);
    EXPECT_TRUE(silent.wait_closed());
    // It was nobody: no line of its own, only the count in the minute's summary.
    EXPECT_EQ(log_count("127.0.0.1"), mentions);
    const std::string summary = "-- 1 connection closed before greeting in the last minute --";
    int summaries = log_count(summary);
    clock_advance_fake(60000);
    frame();
    EXPECT_EQ(log_count(summary), summaries + 1);
    lobby_shutdown();
  }
}

// While one player's map is being received, another player's MAPSTART is refused with
// MAPABORT and the first upload completes.
TEST_F(LobbyFaults, SecondUploaderIsRefusedWhileAReceptionRuns) {
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  LinePeer bob = join(port, "Bob");
  ann.send_line("MAPSTART first.map 6");
  for (int i = 0; i < 5; ++i) frame();
  bob.send_line("MAPSTART second.map 3");
  ASSERT_TRUE(expect_line(bob, "MAPABORT busy"));
  ann.send_line("MAPCHUNK YWJjZGVm");
  ann.send_line("MAPEND");
  EXPECT_TRUE(frames_until_log(">>> .MAP RECEIVED  |  first.map  |  6 bytes"));
  std::string line;
  ASSERT_TRUE(expect_line(bob, "MAPSTART first.map 6"));  // the relay of the first map
}

// A map stream that fails (the file shrank under it) ends with MAPABORT; the player keeps
// its seat.
TEST_F(LobbyFaults, FailedMapStreamKeepsThePlayer) {
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  std::string path = maps_dir + "/gone.map";
  write_bytes(path, 2 * 1024 * 1024);
  int k = slot_named("Ann");
  ASSERT_TRUE(map_send_file(k, path.c_str()));
  { std::ofstream cut(path, std::ios::binary | std::ios::trunc); }
  std::string line;
  bool aborted = false;
  EXPECT_TRUE(frames_until([&] { return aborted; }, [&] {
    while (ann.read_line(&line, 0)) aborted = aborted || line == "MAPABORT send_failed";
  }));
  EXPECT_TRUE(log_has("    [FAILED] Ann did not get gone.map"));
  EXPECT_FALSE(log_has("DROPPED"));
  EXPECT_EQ(slot_named("Ann"), k);
  ann.send_line("CHAT fine");
  EXPECT_TRUE(expect_line(ann, "CHAT Ann fine"));
}

// The progress of a map on its way, for the player's row: -1 when none, then rising to
// 100, and -1 again once it ended.
TEST_F(LobbyFaults, MapProgressFollowsTheStream) {
  int port = start_host();
  LinePeer ann = connect_small_reader(port);
  frame();
  ann.send_line("HELLO DUKE3DLOBBY/2 Ann 23513 - duke3d_w32.exe");
  ASSERT_TRUE(expect_line(ann, "WELCOME"));
  int k = slot_named("Ann");
  shrink_host_side("Ann");
  EXPECT_EQ(map_progress_percent(k), -1);
  EXPECT_EQ(map_progress_percent(g_lobby.my_index), -1);
  std::string path = maps_dir + "/p.map";
  write_bytes(path, 1024 * 1024);
  map_send_to_all(path.c_str());
  frame();
  int first = map_progress_percent(k);
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 100);
  std::string line;
  int last = first;
  bool monotonic = true;
  frames_until([&] { return map_progress_percent(k) < 0; },
               [&] {
                 while (ann.read_line(&line, 0)) {
                 }
                 int p = map_progress_percent(k);
                 if (p >= 0) {
                   monotonic = monotonic && p >= last;
                   last = p;
                 }
               });
  EXPECT_TRUE(monotonic);
  EXPECT_EQ(map_progress_percent(k), -1);
  EXPECT_TRUE(log_has("    [OK] Ann received p.map"));
  EXPECT_TRUE(log_has(">>> .MAP DONE — sent to 1/1 peer OK"));
}
