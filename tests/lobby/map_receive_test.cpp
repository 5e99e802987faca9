#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lobby/base64.h"
#include "lobby/map_test_support.h"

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
