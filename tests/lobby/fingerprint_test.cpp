#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "lobby/fingerprint.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/fingerprint_rows.h"
#include "lobby/fingerprint_wire.h"
#include "lobby/lobby_harness.h"
#include "lobby/lobby_ops.h"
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

  // Within the second: not acted on, however well-formed.
  ann.send_line("FINGERPRINT 1 - " + HEX_A + " 20 -");
  settle(ann);
  EXPECT_EQ(mark(1), "(!) GRP: Atomic 1.5 vs 1.3D");
  // Hostile lines later change nothing either.
  clock_advance_fake(1500);
  const std::string hostile[] = {"FINGERPRINT 1 - zz 20 -", "FINGERPRINT 1 - - 0 - more",
                                 "FINGERPRINT 1 - " + HEX_A + " -20 -"};
  for (const std::string& bad : hostile) {
    ann.send_line(bad);
    settle(ann);
    clock_advance_fake(1500);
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

TEST_F(FingerprintHost, StartWithADifferenceWarnsOnceThenGoes) {
  int port = start_host();
  LinePeer ann = join(port, "Ann");
  ASSERT_TRUE(wait_until([&] { frame(); return fingerprint_own_known(); }, 10000));
  frame();
  set_host_grp(HEX_A, 20);
  EXPECT_FALSE(fingerprint_hold_launch()) << "nothing to compare yet is no difference";
  ann.send_line("FINGERPRINT 1 - " + HEX_B + " 10 -");
  ASSERT_TRUE(expect_line(ann, "FINGERPRINT 1 "));
  EXPECT_TRUE(fingerprint_hold_launch());
  EXPECT_TRUE(log_has("!! NOT THE SAME FILES: Ann - press PLAY again to start anyway !!"));
  EXPECT_FALSE(fingerprint_hold_launch()) << "the second start goes ahead";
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
