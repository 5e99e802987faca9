// One player flooding the room, against a live in-process host: what it may make the host
// relay or broadcast, and what the others still get.
#include <sys/socket.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_names.h"
#include "lobby/player_rate.h"
#include "lobby/player_table.h"
#include "platform/clock.h"

namespace {
struct HostFlood : LobbyHarness {
  void TearDown() override {
    unsetenv("TALVEX_SEND_QUEUE_LIMIT");
    LobbyHarness::TearDown();
  }
  int slot_named(const std::string& name) {
    for (int k = 0; k < MAX_PLAYERS; ++k) {
      if (g_players.slots[k].in_use && name == g_players.slots[k].name) return k;
    }
    return -1;
  }
};

std::string lines_of(const std::string& word, int n, size_t width) {
  std::string out;
  for (int i = 0; i < n; ++i) out += word + " " + std::to_string(i) + " " + std::string(width, 'x') + "\n";
  return out;
}
}  // namespace

TEST(PlayerRate, BurstThenSteadyRateThenTheWholeBurstBack) {
  const RateRule rule{3, 100};
  RateBucket b{};
  struct Step {
    uint32_t at;
    bool passes;
  };
  const std::vector<Step> steps = {
      {1000, true}, {1000, true}, {1000, true}, {1000, false}, {1099, false},
      {1100, true}, {1150, false}, {1200, true}, {1200, false},
      {1500, true}, {1500, true}, {1500, true}, {1500, false},  // quiet long enough: a burst
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(rate_take(&b, rule, steps[i].at), steps[i].passes) << "step " << i;
  }
}

// 3 MB of chat from one player while a slow reader's queue is capped at 256 KiB: the
// flooder's lines past its burst are dropped and it is told once; the reader stays.
TEST_F(HostFlood, ChatFloodIsCutAndTheSlowReaderStays) {
  setenv("TALVEX_SEND_QUEUE_LIMIT", "262144", 1);
  int port = start_host();
  LinePeer fred = join(port, "Fred");
  LinePeer sue;
  ASSERT_TRUE(sue.connect("127.0.0.1", port));
  int small = 4096;
  setsockopt(sue.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  frame();
  sue.send_line("HELLO DUKE3DLOBBY/2 Sue 23513 - duke3d_w32.exe");
  ASSERT_TRUE(expect_line(fred, "PEER 2 Sue"));
  setsockopt(g_players.slots[slot_named("Sue")].sock, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::string flood = lines_of("CHAT", 3000, 1000);
  size_t at = 0;
  std::vector<std::string> to_fred;
  std::string line;
  for (int i = 0; i < 2000 && at < flood.size(); ++i) {
    ssize_t n = send(fred.fd(), flood.data() + at, flood.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) at += static_cast<size_t>(n);
    frame();
    while (fred.read_line(&line, 0)) to_fred.push_back(line);
  }
  for (const std::string& l : collect(fred, 50)) to_fred.push_back(l);
  EXPECT_FALSE(log_has("DROPPED"));
  EXPECT_NE(slot_named("Sue"), -1);
  EXPECT_EQ(count_prefix(to_fred, "CHAT Fred "), static_cast<int>(rate_rule(RATE_CHAT).burst));
  EXPECT_EQ(count_prefix(to_fred, "CHAT HOST !! too many chat lines"), 1);
  EXPECT_EQ(log_count("-- Fred sends chat lines too fast: dropping them --"), 1);
  // Once the flood has stopped long enough, Fred talks again and Sue hears it.
  clock_advance_fake(rate_rule(RATE_CHAT).burst * rate_rule(RATE_CHAT).every_ms);
  fred.send_line("CHAT calm now");
  EXPECT_TRUE(expect_line(sue, "CHAT Fred calm now", nullptr, 2000));
}

// READY toggled and HELLO repeated: handled lines in one frame give one table at most, a
// second HELLO renames nobody, and toggles past the burst change nothing.
TEST_F(HostFlood, ReadyTogglesAndRepeatedHelloAreNotAmplified) {
  int port = start_host();
  LinePeer sue = join(port, "Sue");
  LinePeer fred = join(port, "Fred");
  collect(sue, 5);
  fred.send_raw("READY 1\nREADY 0\nREADY 1\nREADY 0\nHELLO DUKE3DLOBBY/2 Mallory 23513 - x.exe\n");
  std::vector<std::string> seen = collect(sue, 10);
  EXPECT_EQ(count_prefix(seen, "PEERCLR"), 1) << "one table for one frame of changes";
  EXPECT_EQ(count_prefix(seen, "PEER 2 Fred "), 1);
  EXPECT_EQ(slot_named("Mallory"), -1);
  fred.send_raw(lines_of("READY", 200, 0));
  seen = collect(sue, 20);
  EXPECT_LE(count_prefix(seen, "PEERCLR"), 1);
  EXPECT_EQ(log_count("-- Fred sends ready lines too fast: dropping them --"), 1);
  EXPECT_LE(log_count("-- Fred ACTIVATED PLAY --") + log_count("-- Fred DE-ACTIVATED PLAY --"),
            static_cast<int>(rate_rule(RATE_READY).burst));
}

// The words that log a line or open a file, flooded: MYEXE past its burst changes and
// logs nothing, a MAPABORT that ends no reception says nothing, and a MAPSTART past its
// burst opens no file and is refused, so that its sender knows.
TEST_F(HostFlood, ExeAndMapWordsFloodedNeitherFillTheLogNorOpenFiles) {
  int port = start_host();
  LinePeer fred = join(port, "Fred");
  const RateRule& exe = rate_rule(RATE_EXE);
  const RateRule& starts = rate_rule(RATE_MAP_START);
  std::string flood = lines_of("MYEXE", 2000, 0) + lines_of("MAPABORT", 2000, 0);
  for (int i = 0; i < 200; ++i) flood += "MAPSTART f" + std::to_string(i) + ".map 100\n";
  fred.send_raw(flood);
  std::vector<std::string> to_fred = collect(fred, 50);
  EXPECT_EQ(log_count("-- Fred switched port to "), static_cast<int>(exe.burst));
  EXPECT_EQ(log_count("-- Fred sends executable lines too fast: dropping them --"), 1);
  EXPECT_EQ(log_count("ABORTED BY SENDER"), 0);
  EXPECT_EQ(log_count("-- receiving .map file: "), static_cast<int>(starts.burst)) << "files opened";
  EXPECT_EQ(log_count("-- Fred sends map start lines too fast: dropping them --"), 1);
  EXPECT_EQ(count_prefix(to_fred, "MAPABORT refused"), 200 - static_cast<int>(starts.burst));
  EXPECT_FALSE(map_rx_active()) << "a dropped start ends the reception before it";
  EXPECT_TRUE(std::filesystem::is_empty(maps_dir));
  // Once quiet for the steady rate, the next start is taken.
  clock_advance_fake(starts.every_ms);
  fred.send_line("MAPSTART late.map 100");
  collect(fred, 5);
  EXPECT_TRUE(map_rx_active());
}

// The late public address of a seated player arrives in a second HELLO: only the address
// is taken, the rest of the line ignored.
TEST_F(HostFlood, SecondHelloBringsOnlyTheAddress) {
  int port = start_host();
  LinePeer sue = join(port, "Sue");
  collect(sue, 5);
  sue.send_line("HELLO DUKE3DLOBBY/2 Other 24000 198.51.100.9 other.exe");
  std::string line;
  ASSERT_TRUE(expect_line(sue, "PEER 1 ", &line));
  EXPECT_EQ(line, "PEER 1 Sue * 23513 0 198.51.100.9 0 0 duke3d_w32.exe");
  sue.send_line("HELLO DUKE3DLOBBY/2 Sue 23513 203.0.113.1 duke3d_w32.exe");
  std::vector<std::string> seen = collect(sue, 10);
  EXPECT_EQ(count_prefix(seen, "PEERCLR"), 1) << "the new address goes out in one table";
  EXPECT_EQ(count_prefix(seen, "WELCOME"), 0);
  // A public address learned after the interface's went first replaces it.
  EXPECT_STREQ(g_players.slots[1].ipv4, "203.0.113.1");
  EXPECT_STREQ(g_players.slots[1].name, "Sue");
}

// Names are unique in a room whatever their case, "HOST" is nobody's, and a clash takes
// the lowest free digit, cut to fit the 23 characters of the field.
TEST_F(HostFlood, GreetingNamesAreUniqueInTheRoom) {
  int port = start_host();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ann", "Ann"},
      {"ann", "ann2"},
      {"ANN", "ANN3"},
      {"hosty", "hosty2"},
      {"host", "host2"},
      {"ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRSTUVW"},
      {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuv2"},
  };
  std::vector<LinePeer> peers;
  for (size_t i = 0; i < cases.size(); ++i) {
    peers.push_back(join(port, cases[i].first));
    EXPECT_STREQ(g_players.slots[i + 1].name, cases[i].second.c_str()) << cases[i].first;
  }
  char out[24];
  g_players.slots[1].in_use = 0;
  unique_player_name("ANN", 7, out, sizeof out);
  EXPECT_STREQ(out, "ANN") << "a seat given up frees its name";
  unique_player_name("Ann2", 7, out, sizeof out);
  EXPECT_STREQ(out, "Ann22");
  unique_player_name("ann2", 2, out, sizeof out);
  EXPECT_STREQ(out, "ann2") << "its own name does not clash";
}
