#pragma once
// Shared pieces of the map transfer tests: a scratch maps folder, the log, and feeding
// received lines to the reception the way the lobby's line handlers do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/message_log.h"
#include "app/settings.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"

namespace maptest {

namespace fs = std::filesystem;

// Hands one received lobby line to the map reception; returns map_rx_end's result for
// MAPEND and -1 for every other line.
inline int feed_map_line(const char* line) {
  char word[16];
  const char* arg = "";
  parse_command(line, word, &arg);
  std::string w = word;
  if (w == "MAPSTART") map_rx_start(arg);
  if (w == "MAPCHUNK") map_rx_chunk(arg);
  if (w == "MAPABORT") map_rx_abort(arg);
  if (w == "MAPEND" && map_rx_active()) return map_rx_end();
  return -1;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

inline std::string pattern_bytes(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  unsigned x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

// A scratch folder used as maps_dir, an empty log, an idle reception and lobby.
struct MapFixture : ::testing::Test {
  fs::path dir;
  Settings saved_settings;

  void SetUp() override {
    saved_settings = g_settings;
    char templ[] = "/tmp/talvex-maps-XXXXXX";
    dir = mkdtemp(templ);
    text_copy(g_settings.maps_dir, sizeof(g_settings.maps_dir), dir.c_str());
    map_rx_reset();
    table_init();
    g_lobby = LobbyState{};
    log_clear(&chat_log);
  }
  void TearDown() override {
    map_rx_reset();
    table_init();
    g_lobby = LobbyState{};
    g_settings = saved_settings;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < chat_log.count; ++i) lines.push_back(chat_log.row(i));
    return lines;
  }
  std::string last_log() const { return chat_log.count ? chat_log.row(chat_log.count - 1) : ""; }
  std::vector<std::string> dir_entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
};

}  // namespace maptest
