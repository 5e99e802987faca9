// The reachability check in one process: what its datagrams and lines accept, how tokens
// and silence turn into verdicts, and a hosted lobby combining a report, its own probes
// and a client without the check.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/settings.h"
#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "lobby/reach_marks_text.h"
#include "lobby/reach_ops.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {

// A datagram is a fixed prefix and exactly 16 lower-case hex digits with nothing after them: 13 +
// 16 = 29 bytes for a probe, 12 + 16 = 28 for an echo. The case with the embedded NUL is 28 bytes
// long too, so its length matches an echo and only the last token byte gives it away.
TEST(ReachWire, DatagramsAreReadByteForByte) {
  struct Case {
    std::string data;
    ReachDatagramKind kind;
  } cases[] = {
      {"TALVEX-PROBE 0123456789abcdef", REACH_DGRAM_PROBE},
      {"TALVEX-ECHO 0123456789abcdef", REACH_DGRAM_ECHO},
      {"TALVEX-PROBE 0123456789ABCDEF", REACH_DGRAM_NONE},    // upper-case token
      {"TALVEX-PROBE 0123456789abcde", REACH_DGRAM_NONE},     // short token
      {"TALVEX-PROBE 0123456789abcdef0", REACH_DGRAM_NONE},   // long token
      {"TALVEX-PROBE 0123456789abcdef\n", REACH_DGRAM_NONE},  // trailing byte
      {"TALVEX-PROBE  123456789abcdef", REACH_DGRAM_NONE},
      {std::string("TALVEX-ECHO 0123456789abcde\0", 28), REACH_DGRAM_NONE},
      {"", REACH_DGRAM_NONE},
  };
  for (const Case& c : cases) {
    char token[REACH_TOKEN_SIZE] = "";
    EXPECT_EQ(reach_datagram_parse(c.data.data(), c.data.size(), token), c.kind) << c.data;
    if (c.kind != REACH_DGRAM_NONE) {
      EXPECT_STREQ(token, "0123456789abcdef");
    }
  }
  char out[REACH_DATAGRAM_MAX];
  // The letter g is not a hex digit, so the formatter refuses the token and returns 0.
  EXPECT_EQ(reach_datagram_format(REACH_DGRAM_PROBE, "0123456789abcdeg", out, sizeof out), 0);
  int probe = reach_datagram_format(REACH_DGRAM_PROBE, "00000000ffffffff", out, sizeof out);
  int echo = reach_datagram_format(REACH_DGRAM_ECHO, "00000000ffffffff", out, sizeof out);
  EXPECT_GT(probe, 0);
  // With the same token the echo prefix is one byte shorter than the probe prefix, so answering a
  // probe cannot multiply traffic.
  EXPECT_LE(echo, probe) << "an answer is never larger than the question";
}

// A row holds eight marks, one per player slot, and a matrix is eight such rows separated by
// blanks. Blanks around a report are dropped, but a blank inside it, a seventh or ninth mark, or
// an unknown letter refuses the whole line.
TEST(ReachWire, ReportAndMatrixFieldsAreChecked) {
  ReachRow row;
  EXPECT_TRUE(reach_report_parse("-yn?u---", &row));
  EXPECT_STREQ(row.marks, "-yn?u---");
  EXPECT_TRUE(reach_report_parse("  yyyyyyyy \t", &row));
  for (const char* bad : {"", "yyyyyyy", "yyyyyyyyy", "yyyy yyyy", "yyyyyyyx", "yyyyyyyy y",
                          "YYYYYYYY"}) {
    EXPECT_FALSE(reach_report_parse(bad, &row)) << bad;
  }
  ReachRow m[MAX_PLAYERS];
  const char* good = "-y------ y------- -------- -------- -------- -------- -------- --------";
  ASSERT_TRUE(reach_matrix_parse(good, m));
  char text[128];
  reach_matrix_format(m, text, sizeof text);
  EXPECT_STREQ(text, good);
  ReachRow kept[MAX_PLAYERS];
  // This copy is what shows that a refused matrix leaves the earlier one whole, even when the bad
  // part comes after rows that parse.
  std::memcpy(kept, m, sizeof m);
  // The three bad lines are nine rows, the first seven rows (7 * 8 marks + 6 blanks = 62
  // characters), and a full line with an unknown mark in its first row.
  for (std::string bad : {std::string(good) + " --------", std::string(good, 62),
                          std::string(good).replace(3, 1, "!")}) {
    EXPECT_FALSE(reach_matrix_parse(bad.c_str(), m)) << bad;
    EXPECT_EQ(std::memcmp(m, kept, sizeof m), 0) << "a refused line changes nothing";
  }
}

// Gives each test three occupied slots, 0 to 2, and no remembered targets. The table and the reach
// state are both global, so both are reset on the way in and out, and the slots are marked only
// after table_init.
struct ReachState_ : ::testing::Test {
  void SetUp() override {
    table_init();
    reach_state_reset();
    for (int i : {0, 1, 2}) g_players.slots[i].in_use = 1;
  }
  void TearDown() override {
    table_init();
    reach_state_reset();
  }
};

// Time is passed in as a number, so the test walks through the rounds without waiting. Slot 1
// answers once and slot 2 stays silent, which takes their marks from ? to y and n.
TEST_F(ReachState_, OnlyEchoesOfRecentProbesCountAndSilenceBecomesUnreachable) {
  uint32_t t = 1000;
  reach_target_set(1, "10.0.0.2", 23513, t);
  reach_target_set(2, "10.0.0.3", 23513, t);
  ASSERT_TRUE(reach_target_probe(1, "1111111111111111", t));
  ASSERT_TRUE(reach_target_probe(2, "2222222222222222", t));
  EXPECT_FALSE(reach_echo_heard("3333333333333333", t + 10)) << "a stray token";
  ReachRow row;
  reach_own_row(0, t + 10, &row);
  // The literal is split because two question marks followed by a dash form a trigraph, which a
  // compiler may turn into a tilde.
  EXPECT_STREQ(row.marks, "-?" "?-----") << "no verdict before the silence lasted";
  // The previous round's token still counts after the next probe.
  reach_target_probe(1, "4444444444444444", t + REACH_ROUND_MS);
  EXPECT_TRUE(reach_echo_heard("1111111111111111", t + REACH_ROUND_MS + 5));
  // Slot 1 has echoed a token that still counted, so it is y; slot 2 was probed at t and has said
  // nothing for the whole verdict time, so it is n.
  reach_own_row(0, t + REACH_VERDICT_MS, &row);
  EXPECT_STREQ(row.marks, "-yn-----");
  // A token two rounds old no longer does; a new address starts its verdict afresh.
  reach_target_probe(1, "5555555555555555", t + 2 * REACH_ROUND_MS);
  EXPECT_FALSE(reach_echo_heard("1111111111111111", t + 2 * REACH_ROUND_MS));
  reach_target_set(2, "10.0.0.9", 23513, t + 3 * REACH_ROUND_MS);
  reach_own_row(0, t + 3 * REACH_ROUND_MS, &row);
  EXPECT_EQ(row.marks[2], '?');
  // Slot 1 goes back to n because its last counted echo came just after the first round. Slot 2
  // has had no probe since its address changed, so its silence proves nothing and it stays at ?.
  reach_own_row(0, t + 10 * REACH_ROUND_MS, &row);
  EXPECT_STREQ(row.marks, "-n?-----") << "a target never probed has no verdict";
}

// A pair is judged from two marks, row a column b and row b column a. For 0 and 2 these are n and
// y, which makes the pair bad; for 1 and 2 both are y.
TEST_F(ReachState_, PairsNeedBothDirectionsAndIgnoreUncheckedPlayers) {
  ReachRow m[MAX_PLAYERS];
  const char* text = "-yn----- y-y----- yy-?---- ---u---- -------- -------- -------- --------";
  ASSERT_TRUE(reach_matrix_parse(text, m));
  // The fixture fills only slots 0 to 2. Slot 3 is present but its row holds no y or n, just a u
  // in its own column, so its pair with slot 0 is unknown rather than bad.
  g_players.slots[3].in_use = 1;
  EXPECT_EQ(reach_pair(m, 0, 1), REACH_PAIR_OK);
  EXPECT_EQ(reach_pair(m, 0, 2), REACH_PAIR_BAD) << "one direction failing is enough";
  EXPECT_EQ(reach_pair(m, 1, 2), REACH_PAIR_OK);
  EXPECT_EQ(reach_pair(m, 0, 3), REACH_PAIR_UNKNOWN);
  // One direction is now undecided, and the y in the other direction is not enough to settle the
  // pair.
  m[1].marks[2] = '?';
  EXPECT_EQ(reach_pair(m, 1, 2), REACH_PAIR_PENDING);
}

// A free UDP port on loopback for the host's game port.
int free_udp_port() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  // The port stays zero here, so bind lets the kernel pick a free one and getsockname reads it
  // back. Closing the socket then releases the number for the host.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// A scripted client's game port: answers every probe it gets with the matching echo.
struct Answerer {
  // The socket does not block, so answer() can drain what has arrived and return to the test loop
  // when recvfrom finds nothing more.
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  int port = 0;
  Answerer() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Answerer() { close(fd); }
  void answer() {
    char buf[128];
    sockaddr_storage from{};
    socklen_t len = sizeof from;
    ssize_t n;
    while ((n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len)) > 0) {
      std::string d(buf, static_cast<size_t>(n));
      // The probe prefix is 13 characters, so substr(13) is the token, which goes back unchanged
      // to the sender's address and port. Other datagrams get no answer.
      if (d.rfind("TALVEX-PROBE ", 0) == 0) {
        std::string echo = "TALVEX-ECHO " + d.substr(13);
        sendto(fd, echo.data(), echo.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
      }
      // recvfrom overwrites len with the size of the sender's address, so it must be set to the
      // full buffer size again before the next call.
      len = sizeof from;
    }
  }
};

struct ReachHost : LobbyHarness {
  // Runs the lobby for about ms of the fake clock, a round's worth of frames at a time.
  void run_for(uint32_t ms, Answerer* answerer) {
    // Each step moves the fake clock by 250 ms, so 1000 ms takes 4 steps and 12 frames. The
    // datagrams cross real sockets, so each step runs three frames with a short real sleep after
    // each, which lets an echo sent after one frame be read in a later one.
    for (uint32_t t = 0; t < ms; t += 250) {
      clock_advance_fake(250);
      for (int i = 0; i < 3; ++i) {
        frame();
        if (answerer) answerer->answer();
        usleep(1000);
      }
    }
  }
};

// Bob has a game port that echoes probes and sends reports, while Cy joins and never reports. The
// host merges its own probe results with Bob's report and sends the matrix to both.
TEST_F(ReachHost, CombinesReportsWithItsOwnProbesAndMarksAnOlderClientUnchecked) {
  std::snprintf(g_settings.game_port, sizeof g_settings.game_port, "%d", free_udp_port());
  int port = start_host();
  ASSERT_NE(port, 0);
  Answerer bob_game;
  LinePeer bob;
  ASSERT_TRUE(bob.connect("127.0.0.1", port));
  frame();
  bob.send_line("HELLO DUKE3DLOBBY/2 Bob " + std::to_string(bob_game.port) + " - duke3d_w32.exe");
  ASSERT_TRUE(expect_line(bob, "WELCOME"));
  LinePeer cy = join(port, "Cy");
  bob.send_line("REACHREPORT y-n-----");
  // Hostile or malformed reports are ignored and never cost the link.
  bob.send_line("REACHREPORT yyyyyyyyy");
  bob.send_line("REACHREPORT y");
  bob.send_line("REACHREPORT " + std::string(20000, 'y'));
  run_for(3 * REACH_ROUND_MS, &bob_game);
  bob.send_line("REACHREPORT y-n-----");
  run_for(REACH_ROUND_MS, &bob_game);
  std::string line;
  ASSERT_TRUE(expect_line(cy, "REACHMATRIX", &line));
  // Several matrix lines can arrive while verdicts settle, so the loop overwrites this until no
  // more come and the last one is compared. Row 0 is the host's own: y for Bob, whose port echoed,
  // and u for Cy.
  std::string matrix;
  while (expect_line(bob, "REACHMATRIX", &line, 3)) matrix = line;
  // Bob's 'n' about Cy becomes 'u': Cy never reported, so nothing about it is known.
  EXPECT_EQ(matrix, "REACHMATRIX -yu----- y-u----- uuu----- -------- -------- -------- -------- --------");
  EXPECT_TRUE(g_players.slots[1].in_use && g_players.slots[2].in_use) << "nobody was dropped";
  EXPECT_FALSE(log_has("DROPPED"));
  // The host and Bob are the only pair with both sides checked, so the summary can speak of every
  // pair while Cy is named on a line of its own.
  EXPECT_TRUE(log_has("-- reach: every pair reaches each other on UDP --"));
  EXPECT_TRUE(log_has("-- reach: not checked (older launcher): Cy --"));

  // The game gets the port: it is free once the launch begins.
  reach_release_port();
  int probe = socket(AF_INET6, SOCK_DGRAM, 0);
  // The zeroed address is the IPv6 wildcard. The bind succeeds only once the lobby's own socket
  // has let go of the port, hence the release just before.
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = htons(static_cast<uint16_t>(std::atoi(g_settings.game_port)));
  EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  close(probe);
}

}  // namespace

namespace {
// The text for a slot counts only the other players that take part in the check. Old is left out
// of the totals, so slot 0 shows 2/2 although three others are present.
TEST_F(ReachState_, MarksCountReachedPlayersAndNameTheOthers) {
  g_players.slots[3].in_use = 1;
  const char* names[] = {"Ann", "Bob", "Cy", "Old"};
  for (int i = 0; i < 4; ++i) text_copy(g_players.slots[i].name, 24, names[i]);
  ReachRow m[MAX_PLAYERS];
  ASSERT_TRUE(reach_matrix_parse(
      "-yyu---- y-nu---- y?-u---- uuuu---- -------- -------- -------- --------", m));
  // Slot 2 has only a ? about Bob in its own row, yet Bob's n about it makes the pair bad, so a
  // failure in either direction outweighs an undecided one. Slot 4 is empty and gets no text.
  struct Case {
    int slot;
    ReachMarkKind kind;
    const char* text;
  } cases[] = {
      {0, REACH_MARK_ALL, "UDP 2/2"},
      {1, REACH_MARK_SOME, "UDP 1/2 NOT Cy"},
      {2, REACH_MARK_SOME, "UDP 1/2 NOT Bob"},
      {3, REACH_MARK_UNKNOWN, "?"},
      {4, REACH_MARK_NONE, ""},
  };
  for (const Case& c : cases) {
    char text[200];
    EXPECT_EQ(reach_mark_text(m, c.slot, text, sizeof text), c.kind) << c.slot;
    EXPECT_STREQ(text, c.text);
  }
  // Now the pair of slots 1 and 2 has one ? and one y. With no failure left but one pair
  // undecided, the whole mark becomes pending instead of showing a partial count.
  m[1].marks[2] = '?';
  m[2].marks[1] = 'y';
  char text[200];
  EXPECT_EQ(reach_mark_text(m, 1, text, sizeof text), REACH_MARK_PENDING);
  EXPECT_STREQ(text, "UDP ...");
}
}  // namespace
