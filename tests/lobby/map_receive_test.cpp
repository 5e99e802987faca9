#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lobby/base64.h"
#include "lobby/lobby_map_lines.h"
#include "lobby/map_test_support.h"
#include "platform/clock.h"
#include "support/exfat_stick.h"

using namespace maptest;

namespace {

struct MapReceiveTest : MapFixture {
  // MAPCHUNK lines for the bytes, 384 per line as a sender cuts them.
  std::vector<std::string> chunk_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (size_t off = 0; off < bytes.size(); off += MAP_CHUNK_BYTES) {
      size_t n = std::min<size_t>(MAP_CHUNK_BYTES, bytes.size() - off);
      char text[600];
      base64_encode(reinterpret_cast<const unsigned char*>(bytes.data() + off), n, text, sizeof(text));
      lines.push_back(std::string("MAPCHUNK ") + text);
    }
    return lines;
  }
  void feed_all(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) feed_map_line(l.c_str());
  }
  // Receives the whole map; map_rx_end's result.
  int receive(const std::string& name, const std::string& bytes) {
    feed_map_line(("MAPSTART " + name + " " + std::to_string(bytes.size())).c_str());
    feed_all(chunk_lines(bytes));
    return feed_map_line("MAPEND");
  }
};

}  // namespace

TEST(MapNames, UnsafeNamesAreRefused) {
  const char* unsafe[] = {"../x.map", "..\\evil.map", "c:x.map", "a/b.map", "a\\b.map",
                          "x\"y.map", "x<y.map", "x>y.map", "x|y.map",  "x*.map",
                          "x?.map",   "..",       "a..b.map"};
  for (const char* name : unsafe) EXPECT_FALSE(is_safe_map_name(name)) << name;
  const char* safe[] = {"", "DM.MAP", "e1l1.map", "my-level_2.map", "my.level.map"};
  for (const char* name : safe) EXPECT_TRUE(is_safe_map_name(name)) << name;
  EXPECT_TRUE(is_safe_map_name(std::string(259, 'a').c_str()));
  EXPECT_FALSE(is_safe_map_name(std::string(260, 'a').c_str()));
}

// A Windows player's write would open the device: refused on every system, since any
// host may send the name.
TEST(MapNames, WindowsDeviceNamesAreRefused) {
  const char* devices[] = {"CON",      "con.map",   "Prn.MAP",   "aux.tar.map", "NUL",
                           "nul.",     "NUL .map",  "COM1.map",  "com9.map",    "COM0.map",
                           "lpt1.map", "LPT9",      "Lpt5 .map", "CONIN$.map",  "conout$.map",
                           "COM\xC2\xB9.map", "lpt\xC2\xB3.map"};
  for (const char* name : devices) EXPECT_FALSE(is_safe_map_name(name)) << name;
  const char* files[] = {"CONSOLE.map", "icon.map", "COM10.map", "LPT.map",   "COM.map",
                         "NULL.map",    "AUX1.map", "com1x.map", "my con.map", "e1nul.map"};
  for (const char* name : files) EXPECT_TRUE(is_safe_map_name(name)) << name;
}

TEST_F(MapReceiveTest, AnnouncementsRefusedBeforeAnyFileIsCreated) {
  struct Case {
    const char* line;
    const char* log;
  } cases[] = {
      {"MAPSTART ../x.map 10", "!! .MAP TRANSFER REJECTED: unsafe filename"},
      {"MAPSTART ..\\evil.map 10", "!! .MAP TRANSFER REJECTED: unsafe filename"},
      {"MAPSTART c:x.map 10", "!! .MAP TRANSFER REJECTED: unsafe filename"},
      {"MAPSTART a/b.map 10", "!! .MAP TRANSFER REJECTED: unsafe filename"},
      {"MAPSTART a\\b.map 10", "!! .MAP TRANSFER REJECTED: unsafe filename"},
      {"MAPSTART CoM3.map 10", "!! .MAP TRANSFER REJECTED: unsafe filename"},
      {"MAPSTART DM.MAP 0", "!! .MAP TRANSFER REJECTED: size 0 out of range"},
      {"MAPSTART DM.MAP 4194305", "!! .MAP TRANSFER REJECTED: size 4194305 out of range"},
      {"MAPSTART DM.MAP -5", "!! .MAP TRANSFER REJECTED: size -5 out of range"},
      {"MAPSTART .map 10", "!! .MAP REJECTED: not a .map file"},
      {"MAPSTART E1L1.MAP.bak 10", "!! .MAP REJECTED: not a .map file (got E1L1.MAP.bak)"},
      {"MAPSTART my.level.map 10", "!! .MAP REJECTED: multiple dots in name"},
  };
  for (const Case& c : cases) {
    log_clear(&chat_log);
    feed_map_line(c.line);
    EXPECT_EQ(last_log(), c.log) << c.line;
    EXPECT_FALSE(map_rx_active()) << c.line;
  }
  // Too few fields: ignored without a word (a blank in the name leaves no size).
  log_clear(&chat_log);
  feed_map_line("MAPSTART my map.map 10");
  feed_map_line("MAPSTART DM.MAP");
  EXPECT_EQ(chat_log.count, 0);
  EXPECT_TRUE(dir_entries().empty());
}

TEST_F(MapReceiveTest, CompleteReceptionIsStoredUnderItsName) {
  std::string bytes = pattern_bytes(1000);
  feed_map_line("MAPSTART Dm.Map 1000");
  EXPECT_EQ(last_log(), "-- receiving .map file: Dm.Map (1000 bytes) --");
  std::vector<std::string> chunks = chunk_lines(bytes);
  ASSERT_EQ(chunks.size(), 3u);  // 384 + 384 + 232
  feed_all(chunks);
  EXPECT_FALSE(fs::exists(dir / "Dm.Map"));  // nothing under the name before MAPEND
  log_clear(&chat_log);
  EXPECT_EQ(feed_map_line("MAPEND"), 1);
  EXPECT_EQ(read_file(dir / "Dm.Map"), bytes);
  EXPECT_EQ(dir_entries(), std::vector<std::string>{"Dm.Map"});
  std::string target = (dir / "Dm.Map").string();
  std::vector<std::string> expected = {
      "================================================", ">>> .MAP RECEIVED  |  Dm.Map  |  1000 bytes",
      ">>> SAVED TO: " + target, "================================================"};
  EXPECT_EQ(log_lines(), expected);
  EXPECT_FALSE(map_rx_active());
  EXPECT_STREQ(g_lobby.selected_map, "");  // a client does not select on its own
}

TEST_F(MapReceiveTest, HostSelectsCompleteMap) {
  g_lobby.hosting = 1;
  feed_map_line("MAPSTART DM.MAP 3");
  feed_map_line("MAPCHUNK YWJj");
  ASSERT_EQ(feed_map_line("MAPEND"), 1);
  EXPECT_STREQ(g_lobby.selected_map, "DM.MAP");
  EXPECT_EQ(std::string(g_lobby.map_path), (dir / "DM.MAP").string());
}

TEST_F(MapReceiveTest, BrokenReceptionsNeverTouchExistingMap) {
  const std::string old_map = "the complete old map";
  struct Case {
    std::vector<std::string> lines;
    const char* log;
  } cases[] = {
      {{"MAPSTART DM.MAP 500", chunk_lines(pattern_bytes(384))[0], chunk_lines(pattern_bytes(384))[0]},
       "!! .MAP TRANSFER ABORTED: overflow"},
      {{"MAPSTART DM.MAP 500", "MAPCHUNK YWJj-ZGVm"}, "!! .MAP TRANSFER ABORTED: bad chunk"},
      {{"MAPSTART DM.MAP 500", "MAPCHUNK ===="}, "!! .MAP TRANSFER ABORTED: bad chunk"},
      {{"MAPSTART DM.MAP 500", "MAPCHUNK " + std::string(528, 'A')}, "!! .MAP TRANSFER ABORTED: bad chunk"},
      {{"MAPSTART DM.MAP 1000", chunk_lines(pattern_bytes(500))[0], "MAPEND"},
       "!! .MAP TRUNCATED: got 384 of 1000 bytes"},
      {{"MAPSTART DM.MAP 1000", "MAPABORT send_failed"}, "!! .MAP TRANSFER ABORTED BY SENDER: send_failed"},
      {{"MAPSTART DM.MAP 1000", "MAPABORT"}, "!! .MAP TRANSFER ABORTED BY SENDER: unknown"},
      {{"MAPSTART DM.MAP 1000", "MAPCHUNK YWJj", "MAPSTART E1.MAP.txt 10"},
       "!! .MAP REJECTED: not a .map file (got E1.MAP.txt)"},
  };
  for (const Case& c : cases) {
    write_file(dir / "DM.MAP", old_map);
    log_clear(&chat_log);
    feed_all(c.lines);
    EXPECT_EQ(last_log(), c.log) << c.lines.back().substr(0, 30);
    EXPECT_FALSE(map_rx_active());
    EXPECT_EQ(read_file(dir / "DM.MAP"), old_map);
    EXPECT_EQ(dir_entries(), std::vector<std::string>{"DM.MAP"}) << c.log;  // no unfinished file left
    // Lines after the end of a reception change nothing.
    feed_map_line("MAPCHUNK YWJj");
    EXPECT_EQ(feed_map_line("MAPEND"), -1);
  }
}

TEST_F(MapReceiveTest, TruncatedMapendReportsCounts) {
  feed_map_line("MAPSTART DM.MAP 1000");
  std::string half = pattern_bytes(500);
  feed_all(chunk_lines(half));  // 384 + 116 bytes
  EXPECT_EQ(feed_map_line("MAPEND"), 0);
  EXPECT_EQ(last_log(), "!! .MAP TRUNCATED: got 500 of 1000 bytes");
  EXPECT_TRUE(dir_entries().empty());
}

TEST_F(MapReceiveTest, NewAnnouncementReplacesUnfinishedOne) {
  feed_map_line("MAPSTART A.MAP 10");
  feed_map_line("MAPCHUNK YWJj");
  feed_map_line("MAPSTART B.MAP 3");
  feed_map_line("MAPCHUNK eHl6");
  ASSERT_EQ(feed_map_line("MAPEND"), 1);
  EXPECT_EQ(dir_entries(), std::vector<std::string>{"B.MAP"});
  EXPECT_EQ(read_file(dir / "B.MAP"), "xyz");
}

TEST_F(MapReceiveTest, MissingMapsFolderIsCreated) {
  fs::path nested = dir / "received";
  text_copy(g_settings.maps_dir, sizeof(g_settings.maps_dir), (nested.string() + "/ ").c_str());
  feed_map_line("MAPSTART DM.MAP 3");
  feed_map_line("MAPCHUNK YWJj");
  ASSERT_EQ(feed_map_line("MAPEND"), 1);
  EXPECT_EQ(read_file(nested / "DM.MAP"), "abc");
}

TEST_F(MapReceiveTest, UnwritableFolderIsReported) {
  text_copy(g_settings.maps_dir, sizeof(g_settings.maps_dir), "");
  fs::path exe_dir = dir / "missing-game-dir";
  text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), (exe_dir / "duke3d_w32.exe").c_str());
  feed_map_line("MAPSTART DM.MAP 3");
  EXPECT_EQ(last_log(), "!! .MAP REJECTED: cannot open " + (exe_dir / "DM.MAP").string());
  EXPECT_FALSE(map_rx_active());
}

TEST_F(MapReceiveTest, TargetPathChoices) {
  char out[MAP_PATH_SIZE];
  text_copy(g_settings.maps_dir, sizeof(g_settings.maps_dir), (dir.string() + "//").c_str());
  ASSERT_TRUE(map_target_path("X.MAP", out));
  EXPECT_EQ(std::string(out), (dir / "X.MAP").string());

  // Without the setting: maps, then mapas beside the executable, then its own folder.
  text_copy(g_settings.maps_dir, sizeof(g_settings.maps_dir), "");
  fs::path game = dir / "game";
  fs::create_directories(game);
  text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), (game / "duke3d_w32.exe").c_str());
  ASSERT_TRUE(map_target_path("X.MAP", out));
  EXPECT_EQ(std::string(out), (game / "X.MAP").string());
  fs::create_directories(game / "mapas");
  map_target_path("X.MAP", out);
  EXPECT_EQ(std::string(out), (game / "mapas" / "X.MAP").string());
  fs::create_directories(game / "maps");
  map_target_path("X.MAP", out);
  EXPECT_EQ(std::string(out), (game / "maps" / "X.MAP").string());

  text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), "duke3d_w32.exe");
  map_target_path("X.MAP", out);
  EXPECT_STREQ(out, "X.MAP");
  text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), "C:\\Games\\duke3d_w32.exe");
  map_target_path("X.MAP", out);
  EXPECT_STREQ(out, "C:\\Games/X.MAP");

  // A path that would be cut is reported, so nothing is written under a shortened name.
  text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), ("/" + std::string(250, 'd') + "/x.exe").c_str());
  EXPECT_FALSE(map_target_path("LONGNAME.MAP", out));
  EXPECT_EQ(std::strlen(out), MAP_PATH_SIZE - 1);
}

// A received map never replaces a file of its name: other content goes beside it under
// its hash, the same content is not stored again, and the stored name is what the
// receiver then uses (the host selects and announces it).
TEST_F(MapReceiveTest, ReceivedMapNeverReplacesAFileOfItsName) {
  g_lobby.hosting = 1;
  const std::string own = "the host's own E1L1", other = pattern_bytes(1000, 7);
  const std::string beside = "E1L1-" + map_hash8(other) + ".MAP";
  write_file(dir / "E1L1.MAP", own);

  ASSERT_EQ(receive("E1L1.MAP", own), 1);  // same content: nothing to store
  EXPECT_EQ(dir_entries(), std::vector<std::string>{"E1L1.MAP"});
  EXPECT_STREQ(map_rx_stored_name(), "E1L1.MAP");
  EXPECT_STREQ(g_lobby.selected_map, "E1L1.MAP");

  for (int round = 0; round < 2; ++round) {  // the second time it is already there
    ASSERT_EQ(receive("E1L1.MAP", other), 1);
    EXPECT_EQ(read_file(dir / "E1L1.MAP"), own);
    EXPECT_EQ(read_file(dir / beside), other);
    std::vector<std::string> names = dir_entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"E1L1-" + map_hash8(other) + ".MAP", "E1L1.MAP"}));
    EXPECT_STREQ(map_rx_stored_name(), beside.c_str());
    EXPECT_STREQ(map_rx_announced_name(), "E1L1.MAP");
    EXPECT_EQ(std::string(map_rx_stored_path()), (dir / beside).string());
    EXPECT_STREQ(g_lobby.selected_map, beside.c_str());
    EXPECT_EQ(std::string(g_lobby.map_path), (dir / beside).string());
  }
  // A file under the hashed name with yet other content: nothing is replaced at all.
  const std::string third = pattern_bytes(900, 9);
  write_file(dir / ("E1L1-" + map_hash8(third) + ".MAP"), "squatter");
  EXPECT_EQ(receive("E1L1.MAP", third), 0);
  EXPECT_EQ(read_file(dir / ("E1L1-" + map_hash8(third) + ".MAP")), "squatter");
  EXPECT_EQ(dir_entries().size(), 3u);  // no unfinished file left either
}

TEST(MapNames, StoredFormKeepsTheExtensionAndFits) {
  unsigned char d[SHA1_DIGEST_BYTES] = {0x1a, 0x2b, 0x3c, 0x4d, 0xff};
  char out[80];
  map_stored_name("E1L1.map", d, out);
  EXPECT_STREQ(out, "E1L1-1a2b3c4d.map");
  std::string long_name = std::string(75, 'x') + ".map";
  map_stored_name(long_name.c_str(), d, out);
  EXPECT_EQ(std::string(out), std::string(66, 'x') + "-1a2b3c4d.map");
  EXPECT_TRUE(is_safe_map_name(out));
  struct Case {
    const char* name;
    const char* stored;
    bool match;
  } cases[] = {
      {"E1L1.map", "E1L1.map", true},           {"E1L1.map", "E1L1-1a2b3c4d.map", true},
      {"E1L1.map", "E1L1-1A2B3C4D.map", false}, {"E1L1.map", "E1L1-1a2b3c4.map", false},
      {"E1L1.map", "E1L2-1a2b3c4d.map", false}, {"E1L1.map", "E1L1-1a2b3c4d.MAP", false},
      {"E1L1.map", "other.map", false},
  };
  for (const Case& c : cases) EXPECT_EQ(map_name_is_stored_form(c.name, c.stored), c.match) << c.stored;
  EXPECT_TRUE(map_name_is_stored_form(long_name.c_str(), out));
}

// A reception that gets nothing for 30 s is abandoned with its unfinished file.
TEST_F(MapReceiveTest, StalledReceptionIsAbandoned) {
  clock_set_fake(50000);
  feed_map_line("MAPSTART SLOW.MAP 100000");
  feed_map_line("MAPCHUNK YWJj");
  clock_advance_fake(MAP_RX_STALL_MS - 1);
  // Progress, in a burst that keeps the average rate up: the wait starts again.
  for (int i = 0; i < 30; ++i) feed_map_line(chunk_lines(pattern_bytes(MAP_CHUNK_BYTES))[0].c_str());
  clock_advance_fake(MAP_RX_STALL_MS - 1);
  EXPECT_FALSE(map_rx_expire());
  EXPECT_EQ(dir_entries().size(), 1u);
  clock_advance_fake(1);
  EXPECT_TRUE(map_rx_expire());
  clock_use_real();
  EXPECT_FALSE(map_rx_active());
  EXPECT_TRUE(dir_entries().empty());
  EXPECT_EQ(last_log(), "!! .MAP TRANSFER ABORTED: nothing received for 30 s (SLOW.MAP)");
}

// Maps stored from peers in one run are capped; past the cap a transfer is refused before
// any file is made. Same content already here costs nothing.
TEST_F(MapReceiveTest, ReceivedMapsAreCappedPerRun) {
  const long long mib = 1 << 20;
  long long quota_mb = map_received_bytes() / mib + 2;  // this run may have stored maps
  setenv("TALVEX_MAP_QUOTA_MB", std::to_string(quota_mb).c_str(), 1);
  ASSERT_EQ(map_quota_bytes(), quota_mb * mib);
  const size_t size = 700 * 1024;
  unsigned seed = 100;
  int stored = 0;
  while (map_received_bytes() + static_cast<long long>(size) <= map_quota_bytes()) {
    ASSERT_EQ(receive("Q" + std::to_string(seed) + ".MAP", pattern_bytes(size, seed)), 1);
    ++seed;
    ++stored;
  }
  EXPECT_GE(stored, 1);
  size_t files = dir_entries().size();
  std::string refused = "!! .MAP REJECTED: maps received in this run reached the limit of " +
                        std::to_string(quota_mb) + " MiB (TALVEX_MAP_QUOTA_MB)";
  feed_map_line(("MAPSTART LATE.MAP " + std::to_string(size)).c_str());
  EXPECT_EQ(last_log(), refused);
  EXPECT_FALSE(map_rx_active());
  EXPECT_EQ(dir_entries().size(), files);
  setenv("TALVEX_MAP_QUOTA_MB", "0", 1);
  EXPECT_EQ(map_quota_bytes(), 0);
  setenv("TALVEX_MAP_QUOTA_MB", "lots", 1);
  EXPECT_EQ(map_quota_bytes(), MAP_QUOTA_DEFAULT_MB * mib);
  unsetenv("TALVEX_MAP_QUOTA_MB");
  EXPECT_EQ(map_quota_bytes(), MAP_QUOTA_DEFAULT_MB * mib);
}

// Each stored map costs whole disk blocks, at least one, and a run stores a bounded number
// of maps: thousands of one-byte maps neither slip through a quota of megabytes nor use up
// the disk's files. In a child process, since the counts are the whole run's.
TEST_F(MapReceiveTest, TinyMapsCostABlockEachAndTheirNumberIsCapped) {
  EXPECT_EXIT(
      {
        auto check = [](bool ok, const char* what) {
          if (ok) return;
          std::fprintf(stderr, "FAILED: %s\n", what);
          std::_Exit(1);
        };
        long long before = map_received_bytes();
        check(receive("T0.MAP", "x") == 1, "a one-byte map is stored");
        check(map_received_bytes() - before == MAP_DISK_BLOCK, "and costs one block");
        check(receive("T1.MAP", pattern_bytes(MAP_DISK_BLOCK + 1)) == 1, "a block and a byte are stored");
        check(map_received_bytes() - before == 3 * MAP_DISK_BLOCK, "and cost two blocks");
        check(receive("T0.MAP", "x") == 1 && map_received_bytes() - before == 3 * MAP_DISK_BLOCK,
              "the same map again costs nothing");
        for (int i = 2; map_received_files() < MAP_FILES_PER_RUN; ++i) {
          check(receive("T" + std::to_string(i) + ".MAP", "x") == 1, "maps are stored up to the cap");
        }
        size_t files = dir_entries().size();
        feed_map_line("MAPSTART LATE.MAP 1");
        check(last_log() == "!! .MAP REJECTED: maps received in this run reached the limit of 100 files",
              "past the cap the announcement is refused");
        check(!map_rx_active() && dir_entries().size() == files, "and makes no file");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// An upload that trickles holds the one reception only while its average rate stays
// above the least one, counted from the end of a grace time after its start.
TEST_F(MapReceiveTest, TricklingReceptionIsAbandoned) {
  struct Case {
    uint32_t bytes;    // per step
    uint32_t step_ms;
    uint32_t cut_by_s; // 0: still going after ten minutes
  } cases[] = {
      {MAP_RX_MIN_BYTES_PER_S + 16, 1000, 0},
      {MAP_RX_MIN_BYTES_PER_S - 16, 1000, 481},
      {1, 20000, 31},
  };
  for (const Case& c : cases) {
    clock_set_fake(100000);
    feed_map_line("MAPSTART R.MAP 4194304");
    std::string chunk = chunk_lines(pattern_bytes(c.bytes))[0];
    uint32_t cut_at = 0;
    for (uint32_t ms = 0; ms <= 600000 && cut_at == 0; ms += 1000) {
      if (ms % c.step_ms == 0) feed_map_line(chunk.c_str());
      clock_advance_fake(1000);
      if (map_rx_expire()) cut_at = ms / 1000 + 1;
    }
    clock_use_real();
    EXPECT_EQ(cut_at, c.cut_by_s) << c.bytes << " bytes every " << c.step_ms << " ms";
    if (c.cut_by_s) {
      EXPECT_NE(last_log().find("!! .MAP TRANSFER ABORTED: too slow, "), std::string::npos) << last_log();
      EXPECT_TRUE(dir_entries().empty());
    }
    map_rx_reset();
  }
}

// On exFAT, as a USB stick is formatted, maps are received and stored, and one whose name
// holds other content still goes beside it.
TEST_F(MapReceiveTest, MapsAreStoredOnExfat) {
  ExfatStick stick;
  if (!stick.ok()) GTEST_SKIP() << stick.why();
  text_copy(g_settings.maps_dir, sizeof(g_settings.maps_dir), stick.dir().c_str());
  ASSERT_EQ(receive("E1L1.MAP", "first"), 1);
  ASSERT_EQ(receive("E1L1.MAP", "second"), 1);
  EXPECT_EQ(read_file(fs::path(stick.dir()) / "E1L1.MAP"), "first");
  EXPECT_EQ(read_file(fs::path(stick.dir()) / ("E1L1-" + map_hash8("second") + ".MAP")), "second");
}
