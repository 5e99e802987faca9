// Map reception driven by received lines (MAPSTART, MAPCHUNK, MAPEND, MAPABORT, anything
// else) into a scratch maps folder. Whatever arrives, the reception stays within its
// announced size, files appear only inside the folder, only complete maps keep a name,
// no map replaces another, and no unfinished file outlives the reception.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/message_log.h"
#include "app/settings.h"
#include "lobby/lobby_protocol.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"

namespace fs = std::filesystem;

namespace {

fs::path g_dir;
fs::path g_parent;

void remove_scratch() {
  std::error_code ec;
  fs::remove_all(g_parent, ec);
}

void set_up_once() {
  if (!g_dir.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/talvex-map-fuzz-XXXXXX";
  if (!mkdtemp(templ.data())) std::abort();
  g_parent = templ;
  std::atexit(remove_scratch);
  g_dir = g_parent / "maps";
  fs::create_directories(g_dir);
  text_copy(g_settings.maps_dir, sizeof(g_settings.maps_dir), g_dir.c_str());
  // A long run receives far more than a player's cap.
  setenv("TALVEX_MAP_QUOTA_MB", "1073741824", 1);
  table_init();
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void handle_line(const char* line) {
  char word[16];
  const char* arg = "";
  parse_command(line, word, &arg);
  if (std::strcmp(word, "MAPSTART") == 0) map_rx_start(arg);
  if (std::strcmp(word, "MAPCHUNK") == 0) map_rx_chunk(arg);
  if (std::strcmp(word, "MAPABORT") == 0) map_rx_abort(arg);
  if (std::strcmp(word, "MAPEND") == 0 && map_rx_active()) {
    std::string name = map_rx_name();
    bool complete = g_map_receive.received == g_map_receive.expected;
    std::string before = file_bytes(g_dir / name);
    bool existed = fs::exists(g_dir / name);
    if (map_rx_end() != (complete ? 1 : 0)) std::abort();
    if (existed && file_bytes(g_dir / name) != before) std::abort();
    // Stored under its name or beside a file of that name, never elsewhere.
    if (complete && !fs::is_regular_file(g_dir / name)) std::abort();
    if (complete && fs::path(map_rx_stored_path()).parent_path() != g_dir) std::abort();
    if (complete && !map_name_is_stored_form(name.c_str(), map_rx_stored_name())) std::abort();
  }
  if (map_rx_active() && (g_map_receive.received < 0 || g_map_receive.received > g_map_receive.expected)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_up_once();
  if (size < 1) return 0;
  g_lobby.hosting = data[0] & 1;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t start = 0;
  while (start < input.size()) {
    size_t lf = input.find('\n', start);
    if (lf == std::string::npos) lf = input.size();
    std::string line = input.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) handle_line(line.c_str());
    start = lf + 1;
  }
  map_rx_reset();
  log_clear(&chat_log);

  // Nothing but the maps folder may appear beside it, and no unfinished file survives.
  for (const auto& e : fs::directory_iterator(g_parent)) {
    if (e.path() != g_dir) std::abort();
  }
  for (const auto& e : fs::directory_iterator(g_dir)) {
    if (e.path().filename().string().find(".part-") != std::string::npos) std::abort();
    fs::remove(e.path());
  }
  return 0;
}
