#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lobby/link_out.h"
#include "lobby/map_stream.h"
#include "lobby/map_test_support.h"

using namespace maptest;

namespace {

// A lobby link inside the test: the launcher's end is non-blocking like every lobby socket;
// the test reads the other end.
struct Link {
  int ours = -1;
  int theirs = -1;
  Link() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      ours = fds[0];
      theirs = fds[1];
      fcntl(ours, F_SETFL, fcntl(ours, F_GETFL) | O_NONBLOCK);
    }
  }
  ~Link() {
    if (ours >= 0) close(ours);
    if (theirs >= 0) close(theirs);
  }
  // Everything the peer end has received so far (bounded wait for more).
  std::string drain(int quiet_ms = 50) {
    std::string got;
    char buf[65536];
    for (int i = 0; i < 100000; ++i) {
      pollfd p{theirs, POLLIN, 0};
      if (poll(&p, 1, quiet_ms) <= 0) break;
      ssize_t n = recv(theirs, buf, sizeof(buf), 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
};

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
    lines.push_back(text.substr(start, lf - start));
  }
  return lines;
}

struct MapSendTest : MapFixture {
  void add_remote(int k, const char* name, int sock, int authed = 1) {
    PlayerSlot& s = g_players.slots[k];
    s.in_use = 1;
    s.authed = authed;
    s.greeted = 1;
    s.sock = sock;
    text_copy(s.name, sizeof(s.name), name);
  }
  void TearDown() override {
    for (int k = 0; k < LINK_COUNT; ++k) link_forget(k);
    for (PlayerSlot& s : g_players.slots) s.sock = NET_NO_SOCKET;  // the Links close them
    MapFixture::TearDown();
  }
  // Pumps the links as frames do until no map is on its way any more (a lost link ends
  // its stream as the host's drop would).
  static void pump_until_sent() {
    for (int i = 0; i < 200000; ++i) {
      bool busy = false;
      for (int k = 0; k < LINK_COUNT; ++k) {
        if (!map_stream_active(k)) continue;
        busy = true;
        if (!link_pump(k)) link_forget(k);
      }
      if (!busy) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  fs::path source(const char* name, const std::string& bytes) {
    fs::path out = dir.parent_path() / (dir.filename().string() + "-src");
    fs::create_directories(out);
    sources.push_back(out);
    write_file(out / name, bytes);
    return out / name;
  }
  ~MapSendTest() override {
    std::error_code ec;
    for (const fs::path& p : sources) fs::remove_all(p, ec);
  }
  std::vector<fs::path> sources;
};

}  // namespace

TEST_F(MapSendTest, FourMebibyteMapSurvivesTheRoundTrip) {
  std::string bytes = pattern_bytes(4194304, 7);
  fs::path path = source("BIG.MAP", bytes);
  Link link;
  add_remote(1, "Bob", link.ours);

  // The peer reads while the sender blocks in the one call, as a real client would.
  std::string wire;
  std::thread reader([&] { wire = link.drain(500); });
  bool ok = map_send_file(1, path.c_str());
  pump_until_sent();
  reader.join();
  ASSERT_TRUE(ok);

  std::vector<std::string> lines = split_lines(wire);
  ASSERT_EQ(lines.size(), 10923u + 2u);
  EXPECT_EQ(lines.front(), "MAPSTART BIG.MAP 4194304");
  EXPECT_EQ(lines.back(), "MAPEND");
  for (size_t i = 1; i + 2 < lines.size(); ++i) ASSERT_EQ(lines[i].size(), 9u + 512u) << i;

  // Into the receiving side, as the client's line handler passes them.
  int result = -1;
  for (const std::string& l : lines) result = feed_map_line(l.c_str());
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(read_file(dir / "BIG.MAP") == bytes);
}

TEST_F(MapSendTest, SenderRefusals) {
  Link link;
  add_remote(1, "Bob", link.ours);
  struct Case {
    fs::path path;
    std::string log;
  } cases[] = {
      {dir / "NOPE.MAP", "!! send: cannot open " + (dir / "NOPE.MAP").string()},
      {source("EMPTY.MAP", ""), "!! send: size 0 out of range"},
      {source("HUGE.MAP", std::string(4194305, 'h')), "!! send: size 4194305 out of range"},
      {source("a:b.map", "abc"), "!! send: unsafe filename a:b.map"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(map_send_file(1, c.path.c_str()));
    EXPECT_EQ(last_log(), c.log);
  }
  EXPECT_EQ(link.drain(), "");  // nothing went on the wire

  // Only an occupied, authenticated slot with a socket is sent to.
  fs::path ok = source("DM.MAP", "abc");
  log_clear(&chat_log);
  add_remote(2, "Eve", link.ours, /*authed=*/0);
  EXPECT_FALSE(map_send_file(2, ok.c_str()));
  EXPECT_FALSE(map_send_file(3, ok.c_str()));
  EXPECT_FALSE(map_send_file(8, ok.c_str()));
  EXPECT_EQ(chat_log.count, 0);
  EXPECT_EQ(link.drain(), "");
}

TEST_F(MapSendTest, SendToAllLogsSummaryAndSelectsMap) {
  fs::path path = source("DM.MAP", pattern_bytes(1000));
  Link bob, gone;
  add_remote(1, "Bob", bob.ours);
  add_remote(3, "", gone.ours);
  close(gone.theirs);  // this peer is gone: its sends fail
  gone.theirs = -1;
  g_players.slots[0].in_use = 1;
  g_players.slots[0].is_local = 1;  // the host's own slot is never sent to

  map_send_to_all(path.c_str());
  pump_until_sent();
  std::vector<std::string> expected = {
      "================================================",
      ">>> SEND .MAP  |  DM.MAP  |  1 KB  |  2 peers",
      "================================================",
      "    >>> sending to Bob ...",
      "    >>> sending to peer ...",
      "    [OK] Bob received DM.MAP",
      "    [FAILED] peer did not get DM.MAP",
      "================================================",
      ">>> .MAP PARTIAL — only 1/2 peers got it",
      "================================================",
  };
  EXPECT_EQ(log_lines(), expected);
  EXPECT_STREQ(g_lobby.selected_map, "DM.MAP");
  EXPECT_EQ(std::string(g_lobby.map_path), path.string());
  std::vector<std::string> lines = split_lines(bob.drain());
  ASSERT_EQ(lines.size(), 6u);  // the file, then the selection (MAP) after it
  EXPECT_EQ(lines[0], "MAPSTART DM.MAP 1000");
  EXPECT_EQ(lines[5], "MAP DM.MAP");
}

TEST_F(MapSendTest, SendToAllSummaryForms) {
  Link one;
  add_remote(2, "Ann", one.ours);
  fs::path big = source("BIG.MAP", std::string(1572864, 'b'));
  std::thread reader([&] { one.drain(300); });
  map_send_to_all(big.c_str());
  pump_until_sent();
  reader.join();
  EXPECT_EQ(log_lines()[1], ">>> SEND .MAP  |  BIG.MAP  |  1.5 MB  |  1 peer");
  EXPECT_EQ(log_lines()[6], ">>> .MAP DONE — sent to 1/1 peer OK");

  log_clear(&chat_log);
  map_send_to_all((dir / "MISSING.MAP").c_str());
  EXPECT_EQ(log_lines()[1], ">>> SEND .MAP  |  MISSING.MAP  |  1 peer");

  table_init();
  log_clear(&chat_log);
  fs::path small = source("S.MAP", "abc");
  map_send_to_all(small.c_str());
  EXPECT_EQ(log_lines(), std::vector<std::string>{"!! no remote peers to send map to."});
  EXPECT_STREQ(g_lobby.selected_map, "S.MAP");  // selected all the same
}

TEST_F(MapSendTest, SendToHost) {
  Link host;
  fs::path path = source("UP.MAP", "abcd");
  map_send_to_host(path.c_str());  // not joined: nothing happens
  EXPECT_EQ(host.drain(), "");

  g_lobby.host_link = host.ours;
  map_send_to_host(path.c_str());
  pump_until_sent();
  EXPECT_EQ(host.drain(), "MAPSTART UP.MAP 4\nMAPCHUNK YWJjZA==\nMAPEND\n");
  map_send_to_host(source("NULL.MAP", "").c_str());
  EXPECT_EQ(last_log(), "!! .MAP rejected: size out of range");
  EXPECT_EQ(host.drain(), "");
  g_lobby.host_link = NET_NO_SOCKET;
}
