#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lobby/fingerprint.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/fingerprint_rows.h"
#include "lobby/fingerprint_wire.h"
#include "lobby/lobby_client_fixture.h"
#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_files.h"
#include "platform/clock.h"
#include "support/launcher_process.h"
#include "support/wait_until.h"

namespace {
const std::string HEX_A(40, 'a');
const std::string HEX_B(40, 'b');

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The fields of a report after the player's index.
std::string report_fields(const GameFingerprints& fp) {
  char arg[FINGERPRINT_ARG_SIZE];
  fingerprint_format(0, fp, arg, sizeof arg);
  return std::string(arg).substr(2);
}

GameFingerprints parsed(const std::string& line) {
  int k = -2;
  GameFingerprints fp{};
  EXPECT_TRUE(fingerprint_parse(line.c_str(), &k, &fp)) << line;
  return fp;
}
}  // namespace

TEST(Fingerprint, FileDigestsStatesAndCache) {
  std::string dir = make_temp_dir("fp");
  std::string path = dir + "/DUKE3D.GRP";
  write_bytes(path, "abc");
  FileFingerprint fp = fingerprint_file(path.c_str());
  EXPECT_EQ(fp.state, FP_HASHED);
  EXPECT_EQ(fp.size, 3);
  EXPECT_STREQ(fp.hex, "a9993e364706816aba3e25717850c26c9cd0d89d");
  // Same size, other content, later change time: the cache must not answer.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  write_bytes(path, "abd");
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(10));
  EXPECT_STRNE(fingerprint_file(path.c_str()).hex, fp.hex);
  EXPECT_EQ(fingerprint_file((dir + "/none.grp").c_str()).state, FP_MISSING);
  EXPECT_EQ(fingerprint_file("").state, FP_MISSING);
  EXPECT_EQ(fingerprint_file(dir.c_str()).state, FP_MISSING);  // a folder is no file
  // Opens, but every read fails.
  EXPECT_EQ(fingerprint_file("/proc/self/mem").state, FP_UNREADABLE);
  std::filesystem::remove_all(dir);
}

TEST(Fingerprint, GrpNamesBySizeAndTestTable) {
  struct Case {
    long long size;
    const char* name;
  } built_in[] = {{11035779, "shareware 1.3D"},
                  {26524524, "registered 1.3D"},
                  {44356548, "Atomic 1.4/1.5"},
                  {44356549, "GRP of 44356549 bytes"},
                  {0, "GRP of 0 bytes"}};
  grp_names_use(nullptr, 0);
  char out[64];
  for (const Case& c : built_in) {
    grp_name_for_size(c.size, out, sizeof out);
    EXPECT_STREQ(out, c.name) << c.size;
  }
  const GrpName test_table[] = {{10, "Atomic 1.5"}, {20, "1.3D"}};
  grp_names_use(test_table, 2);
  grp_name_for_size(10, out, sizeof out);
  EXPECT_STREQ(out, "Atomic 1.5");
  grp_name_for_size(11035779, out, sizeof out);
  EXPECT_STREQ(out, "GRP of 11035779 bytes");
  grp_names_use(nullptr, 0);
}

TEST(Fingerprint, LineRoundTripAndHostileFields) {
  GameFingerprints fp{};
  fp.exe = FileFingerprint{FP_HASHED, 5, ""};
  std::strcpy(fp.exe.hex, HEX_A.c_str());
  fp.grp = FileFingerprint{FP_HASHED, 44356548, ""};
  std::strcpy(fp.grp.hex, HEX_B.c_str());
  fp.map = FileFingerprint{FP_UNREADABLE, 0, ""};
  char arg[FINGERPRINT_ARG_SIZE];
  fingerprint_format(3, fp, arg, sizeof arg);
  EXPECT_EQ(std::string(arg), "3 " + HEX_A + " " + HEX_B + " 44356548 x");
  int k = -2;
  GameFingerprints back{};
  ASSERT_TRUE(fingerprint_parse(arg, &k, &back));
  EXPECT_EQ(k, 3);
  EXPECT_EQ(back.grp.size, 44356548);
  EXPECT_TRUE(game_fingerprints_equal(back, fp));
  EXPECT_EQ(parsed("-1 - - 0 -").exe.state, FP_MISSING);

  const std::string bad[] = {
      "",
      "1",
      "1 - - 0",                                   // a field short
      "1 - - 0 - extra",                           // an unknown field
      "1 " + HEX_A.substr(1) + " - 0 -",           // 39 digits
      "1 " + HEX_A + "a - 0 -",                    // 41 digits
      "1 " + std::string(39, 'a') + "g - 0 -",     // not hex
      "1 " + std::string(39, 'a') + "A - 0 -",     // upper case is not what is sent
      "1 - - -5 -",                                // negative size
      "1 - - 1099511627777 -",                     // beyond 2^40
      "1 - - 12abc -",                             // size with letters
      "8 - - 0 -",                                 // no such slot
      "-2 - - 0 -",
      "3x - - 0 -",
      "1 y - 0 -",
      "1 - - 0 " + std::string(300, 'f'),          // over-long field
  };
  for (const std::string& line : bad) {
    EXPECT_FALSE(fingerprint_parse(line.c_str(), &k, &back)) << line;
  }
}

namespace {
// A host with Ann seated; the host's own files are whatever the harness's executable path
// names (nothing here), so its report is all "-" but for what a test sets.
struct FingerprintHost : LobbyHarness {
  void SetUp() override {
    LobbyHarness::SetUp();
    const GrpName table[] = {{10, "Atomic 1.5"}, {20, "1.3D"}};
    grp_names_use(table, 2);
  }
  void TearDown() override {
    grp_names_use(nullptr, 0);
    LobbyHarness::TearDown();
  }
  void set_host_grp(const std::string& hex, long long size) {
    FingerprintRow& row = g_fp_rows[g_lobby.my_index];
    ASSERT_TRUE(row.known);
    row.fp.grp = FileFingerprint{FP_HASHED, size, ""};
    std::strcpy(row.fp.grp.hex, hex.c_str());
  }
  // Every line the peer sent before has been handled once the host answers a PING.
  void settle(LinePeer& peer) {
    peer.send_line("PING 4242");
    ASSERT_TRUE(expect_line(peer, "PONG 4242"));
  }
  std::string mark(int k) {
    char out[FINGERPRINT_MARK_SIZE];
    fingerprint_row_mark(k, out, sizeof out);
    return out;
  }
  // Hosting with its own report in: the own files hashed and told to nobody yet.
  int host_with_own_report() {
    int port = start_host();
    EXPECT_NE(port, 0);
    EXPECT_TRUE(wait_until([&] { frame(); return fingerprint_own_known() && fingerprint_own_current(); }, 10000));
    frame();
    return port;
  }
  // The host selects a map of that content (as the map button does); returns its digest
  // once the host hashed it.
  std::string host_selects_map(const std::string& content) {
    std::string path = maps_dir + "/dm.map";
    write_bytes(path, content);
    std::snprintf(g_lobby.map_path, sizeof g_lobby.map_path, "%s", path.c_str());
    std::snprintf(g_lobby.selected_map, sizeof g_lobby.selected_map, "dm.map");
    std::string hex = fingerprint_file(path.c_str()).hex;
    EXPECT_TRUE(wait_until([&] { frame(); return fingerprint_own_current() && fingerprint_own().map.hex == hex; }, 10000));
    return hex;
  }
  // Lines the peer gets while the host runs frames, the clock moving on by step_ms each.
  std::vector<std::string> collect_while_time_passes(LinePeer& peer, int frames, uint32_t step_ms) {
    std::vector<std::string> lines;
    std::string l;
    for (int i = 0; i < frames; ++i) {
      clock_advance_fake(step_ms);
      frame();
      while (peer.read_line(&l, 2)) lines.push_back(l);
    }
    return lines;
  }
};
}  // namespace

TEST_F(FingerprintHost, ReportsRelayedMarkedAndFloodsIgnored) {
  int port = start_host();
  ASSERT_NE(port, 0);
  LinePeer ann = join(port, "Ann");
  std::string line;
  // The host's own report reaches the newcomer once its worker has hashed.
  ASSERT_TRUE(wait_until([&] { frame(); return fingerprint_own_known(); }, 10000));
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 0 ", &line));
  EXPECT_EQ(mark(1), "?") << "a player that never reported";
  set_host_grp(HEX_A, 20);

  ann.send_line("FINGERPRINT 5 - " + HEX_B + " 10 -");
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 ", &line));
  EXPECT_EQ(line, "FINGERPRINT 1 - " + HEX_B + " 10 -") << "the host files it under the sender";
  EXPECT_EQ(mark(1), "(!) GRP: Atomic 1.5 vs 1.3D");
  EXPECT_TRUE(log_has("Ann (!) GRP: Atomic 1.5 vs 1.3D"));

  // Hostile lines change nothing, then or later.
  const std::string hostile[] = {"FINGERPRINT 1 - zz 20 -", "FINGERPRINT 1 - - 0 - more",
                                 "FINGERPRINT 1 - " + HEX_A + " -20 -"};
  for (const std::string& bad : hostile) {
    ann.send_line(bad);
    settle(ann);
    clock_advance_fake(1500);
    frame();
  }
  EXPECT_EQ(mark(1), "(!) GRP: Atomic 1.5 vs 1.3D");
  EXPECT_EQ(log_count("Ann (!) GRP"), 1) << "said once per change";

  // Same size, same name, other content: equality is by digest.
  const std::string hex_c(40, 'c');
  ann.send_line("FINGERPRINT 1 - " + hex_c + " 20 -");
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 - " + hex_c + " 20 -"));
  EXPECT_EQ(mark(1), "(!) GRP: 1.3D, other content");
  clock_advance_fake(1500);
  ann.send_line("FINGERPRINT 1 - " + HEX_A + " 20 -");
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 - " + HEX_A + " 20 -"));
  EXPECT_EQ(mark(1), "");
  EXPECT_TRUE(log_has("-- Ann now runs the host's files --"));
}

// A host that stalled reads a player's reports all at once: the newest one counts, when
// the interval allows, and only it.
TEST_F(FingerprintHost, ReportsWithinTheIntervalLeaveTheNewestPending) {
  int port = host_with_own_report();
  LinePeer ann = join(port, "Ann");
  set_host_grp(HEX_A, 20);
  ann.send_line("FINGERPRINT 1 - " + HEX_B + " 10 -");
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 - " + HEX_B));
  const std::string hex_c(40, 'c');
  ann.send_line("FINGERPRINT 1 - " + HEX_A + " 20 -");
  ann.send_line("FINGERPRINT 1 - " + hex_c + " 20 -");
  ann.send_line("FINGERPRINT 1 - zz 20 -");  // void: the newest well-formed one stays
  settle(ann);
  EXPECT_EQ(mark(1), "(!) GRP: Atomic 1.5 vs 1.3D") << "not within the second";

  std::vector<std::string> lines = collect_while_time_passes(ann, 30, 100);
  EXPECT_EQ(count_prefix(lines, "FINGERPRINT 1 "), 1);
  EXPECT_EQ(count_prefix(lines, "FINGERPRINT 1 - " + hex_c + " 20 -"), 1);
  EXPECT_EQ(mark(1), "(!) GRP: 1.3D, other content");
  EXPECT_FALSE(log_has("-- Ann now runs the host's files --")) << "the older report was never true";
  EXPECT_TRUE(fingerprint_hold_launch());
}

TEST_F(FingerprintHost, StartWithDifferencesWarnsAtEachStartAndWhenTheyChange) {
  int port = host_with_own_report();
  LinePeer ann = join(port, "Ann");
  set_host_grp(HEX_A, 20);
  EXPECT_FALSE(fingerprint_hold_launch()) << "nothing to compare yet is no difference";
  ann.send_line("FINGERPRINT 1 - " + HEX_B + " 10 -");
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 "));
  EXPECT_TRUE(fingerprint_hold_launch());
  EXPECT_TRUE(log_has("!! NOT THE SAME FILES: Ann - press PLAY again to start anyway !!"));
  EXPECT_FALSE(fingerprint_hold_launch()) << "the second start goes ahead";
  EXPECT_TRUE(fingerprint_hold_launch()) << "the start after a match warns again";
  // Same player, other difference: the start asked for right after is warned about.
  clock_advance_fake(1500);
  ann.send_line("FINGERPRINT 1 " + HEX_B + " " + HEX_A + " 20 -");
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 " + HEX_B));
  EXPECT_EQ(mark(1), "(!) exe differs");
  EXPECT_TRUE(fingerprint_hold_launch());
  EXPECT_FALSE(fingerprint_hold_launch());
  // Held, then the difference went away and came back as it was: warned again.
  EXPECT_TRUE(fingerprint_hold_launch());
  for (const std::string& exe : {std::string("-"), HEX_B}) {
    clock_advance_fake(1500);
    ann.send_line("FINGERPRINT 1 " + exe + " " + HEX_A + " 20 -");
    ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 " + exe));
  }
  EXPECT_TRUE(fingerprint_hold_launch());
  EXPECT_EQ(log_count("!! NOT THE SAME FILES: Ann"), 5);
}

// A file nobody could read may hold anything: it never passes for the same, and the mark
// says whose it is.
TEST_F(FingerprintHost, UnreadableFilesAreDifferencesShownAsSuch) {
  int port = host_with_own_report();
  LinePeer ann = join(port, "Ann");
  const FileFingerprint x{FP_UNREADABLE, 0, ""};
  FileFingerprint a{FP_HASHED, 20, ""};
  std::strcpy(a.hex, HEX_A.c_str());
  const FileFingerprint none{FP_MISSING, 0, ""};
  EXPECT_FALSE(fingerprint_same_file(x, x));
  EXPECT_TRUE(fingerprint_same_file(none, none));
  GameFingerprints both_x{x, x, x};
  EXPECT_TRUE(game_fingerprints_equal(both_x, both_x)) << "the same report: nothing new to tell";

  struct Case {
    FileFingerprint theirs, host;
    int file;  // 0 exe, 1 GRP, 2 map
    const char* mark;
  } cases[] = {
      {x, x, 0, "(!) exe unreadable on both sides"},
      {x, a, 0, "(!) exe unreadable"},
      {a, x, 0, "(!) host's exe unreadable"},
      {x, x, 1, "(!) GRP unreadable on both sides"},
      {x, a, 1, "(!) GRP unreadable"},
      {a, x, 1, "(!) host's GRP unreadable"},
      {x, x, 2, "(!) map unreadable on both sides"},
      {x, a, 2, "(!) map unreadable"},
      {none, x, 2, "(!) host's map unreadable"},
      {x, none, 2, ""},  // no map at the host: nothing to match
      {a, a, 1, ""},
  };
  for (const Case& c : cases) {
    GameFingerprints theirs{none, none, none}, host{none, none, none};
    FileFingerprint* t[] = {&theirs.exe, &theirs.grp, &theirs.map};
    FileFingerprint* h[] = {&host.exe, &host.grp, &host.map};
    *t[c.file] = c.theirs;
    *h[c.file] = c.host;
    g_fp_rows[0].fp = host;
    ann.send_line("FINGERPRINT 1 " + std::string(report_fields(theirs)));
    clock_advance_fake(1500);
    settle(ann);
    EXPECT_EQ(mark(1), c.mark) << c.file << " " << c.theirs.state << " " << c.host.state;
    EXPECT_EQ(fingerprint_hold_launch(), c.mark[0] != '\0') << c.mark;
    fingerprint_hold_launch();  // the start goes ahead: the next case starts afresh
  }
}

// Bob leaves and someone of the same name takes his seat: nothing of the old Bob's row
// (report, map sent, what he was told, when he last reported) stays with the seat.
TEST_F(FingerprintHost, RejoinInTheSameSeatStartsWithAFreshRow) {
  int port = host_with_own_report();
  std::string map_hex = host_selects_map(std::string(3000, 'm'));
  const GameFingerprints own_fp = fingerprint_own();
  const std::string own = report_fields(own_fp);
  LinePeer bob = join(port, "Bob");
  ASSERT_TRUE(expect_line(bob, "FINGERPRINT 0 "));
  bob.send_line("FINGERPRINT 1 " + HEX_B + " - 0 -");
  ASSERT_TRUE(expect_line(bob, "MAPSTART dm.map 3000"));
  EXPECT_EQ(mark(1), "(!) exe differs  (!) map missing");
  bob.close();
  ASSERT_TRUE(wait_until([&] { frame(); return !g_players.slots[1].in_use; }, 5000));

  // The new Bob, from a fresh folder: the host's exe, no map; at the same clock time.
  LinePeer again = join(port, "Bob");
  ASSERT_TRUE(g_players.slots[1].in_use);
  EXPECT_EQ(mark(1), "?") << "no report yet";
  EXPECT_FALSE(fingerprint_hold_launch()) << "nothing reported is nothing warned about";
  ASSERT_TRUE(expect_line(again, "FINGERPRINT 0 " + own)) << "told the reports already in";
  GameFingerprints fresh = own_fp;
  fresh.map = FileFingerprint{FP_MISSING, 0, ""};
  again.send_line("FINGERPRINT 1 " + report_fields(fresh));
  ASSERT_TRUE(expect_line(again, "MAPSTART dm.map 3000")) << "the map he lacks";
  EXPECT_EQ(mark(1), "(!) map missing");
  EXPECT_TRUE(fingerprint_hold_launch());
  EXPECT_TRUE(log_has("!! NOT THE SAME FILES: Bob"));
}

// The map goes once to a player that lacks it: a send to all is that once, and the
// report he sent before it arrived asks for nothing more.
TEST_F(FingerprintHost, MapSentOnceWhileTheOldReportStillSaysMissing) {
  int port = host_with_own_report();
  LinePeer ann = join(port, "Ann");
  ann.send_line("FINGERPRINT 1 - - 0 -");
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 "));
  std::string path = maps_dir + "/dm.map";
  write_bytes(path, std::string(200000, 'm'));
  map_send_to_all(path.c_str());
  std::vector<std::string> lines = collect_while_time_passes(ann, 200, 50);
  EXPECT_EQ(count_prefix(lines, "MAPSTART "), 1);
  EXPECT_EQ(count_prefix(lines, "MAPEND"), 1);
  EXPECT_EQ(log_count("-- sending dm.map to Ann"), 0);
  EXPECT_EQ(mark(1), "(!) map missing") << "still his report: warned about if it stays so";
}


namespace {
struct FingerprintClient : LobbyClient {};
}  // namespace

// A joiner holding the selected map says so in its first report, also when its files were
// hashed before the host greeted it: that result knew of no map.
TEST_F(FingerprintClient, FirstReportTellsOfTheSelectedMap) {
  std::string path = maps_dir + "/dm.map";
  write_bytes(path, "the host's map");
  std::string hex = fingerprint_file(path.c_str()).hex;
  ASSERT_TRUE(connect_client());
  ASSERT_TRUE(wait_until([&] { frame(); return fingerprint_own_known(); }, 10000));
  host_says({"WELCOME 1 20", "MAP dm.map", "PEERCLR", "PEER 0 Host self 23513 0 - 0 0 duke3d_w32.exe",
             "PEER 1 HOSTY * 23513 0 - 0 0 duke3d_w32.exe"});
  std::string line;
  ASSERT_TRUE(expect_line(*host, "FINGERPRINT ", &line));
  EXPECT_EQ(line, "FINGERPRINT 1 - - 0 " + hex);
}

// All ready while files differ: the start is held, and nothing says it is launching.
TEST_F(FingerprintHost, HeldStartIsNotAnnouncedAsALaunch) {
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  ASSERT_TRUE(wait_until([&] { frame(); return fingerprint_own_known(); }, 10000));
  frame();
  set_host_grp(HEX_A, 20);
  ann.send_line("FINGERPRINT 1 - " + HEX_B + " 10 -");
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 "));
  ann.send_line("READY 1");
  settle(ann);
  toggle_ready();
  EXPECT_TRUE(log_has("!! NOT THE SAME FILES: Ann - press PLAY again to start anyway !!"));
  EXPECT_EQ(log_count("ALL PLAYERS READY"), 0);
  toggle_ready();
  EXPECT_EQ(log_count("*** ALL PLAYERS READY - LAUNCHING ***"), 1);
  ASSERT_TRUE(expect_line(ann, "LAUNCH"));
}

// A report with "-" for the executable or DUKE3D.GRP puts the reason on the player's row
// for everyone and in the host's log once; the name of the executable stops deciding the
// "(!)" once both reports are in.
TEST_F(FingerprintHost, MissingGameFilesShowOnTheRowAndAreSaidOnce) {
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  EXPECT_FALSE(player_files_compared(1)) << "no reports yet";
  ASSERT_TRUE(wait_until([&] { frame(); return fingerprint_own_known(); }, 10000));
  struct Case {
    std::string report;
    const char* shown;
  } cases[] = {
      {"FINGERPRINT 1 " + HEX_A + " - 0 -", "(!) no DUKE3D.GRP"},
      {"FINGERPRINT 1 - " + HEX_A + " 20 -", "(!) no executable"},
      {"FINGERPRINT 1 - - 0 -", "(!) no executable, no DUKE3D.GRP"},
      {"FINGERPRINT 1 " + HEX_A + " " + HEX_A + " 20 -", ""},
  };
  for (const Case& c : cases) {
    clock_advance_fake(1500);
    ann.send_line(c.report);
    ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 ")) << c.report;
    frame();
    char shown[64];
    player_files_missing(1, shown, sizeof shown);
    EXPECT_STREQ(shown, c.shown) << c.report;
    if (c.shown[0]) {
      EXPECT_EQ(log_count(std::string("!! Ann cannot mark ready: ") + (c.shown + 4) + " !!"), 1);
    }
  }
  frame();
  EXPECT_EQ(log_count("!! Ann cannot mark ready: no DUKE3D.GRP !!"), 1) << "said once";
  EXPECT_TRUE(player_files_compared(1));
}
