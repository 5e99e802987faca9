// launcher.cfg reading on arbitrary bytes: every field stays terminated, the player name
// stays within its character set, a window side is none or a size a window can have, and
// whatever was read survives a write and a re-read (a size only with both sides).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/settings.h"
#include "app/window_size.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// A value cut to its field can end in blanks, which the reader then trims: compare without them.
bool same_value(const char* before, const char* after) {
  size_t n = std::strlen(before);
  while (n > 0 && std::strchr(" \t\r\n", before[n - 1])) --n;
  return std::strlen(after) == n && std::memcmp(before, after, n) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  settings_reset_defaults();
  if (size > 0) {
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in) return 0;
    config_load_from_stream(in);
    std::fclose(in);
  }
  const Settings& s = g_settings;
  check(terminated(s.player_name, sizeof(s.player_name)) && terminated(s.exe_path, sizeof(s.exe_path)) &&
        terminated(s.maps_dir, sizeof(s.maps_dir)) && terminated(s.irc_nick, sizeof(s.irc_nick)));
  check(s.player_name[0] != '\0');
  for (const char* p = s.player_name; *p; ++p) check(name_char(*p));
  for (int side : {s.window_w, s.window_h}) {
    check(side == 0 || (side >= kWindowSideMin && side <= kWindowSideMax));
  }

  Settings before = g_settings;
  char* written = nullptr;
  size_t written_size = 0;
  FILE* out = open_memstream(&written, &written_size);
  if (!out) return 0;
  check(config_write_to_stream(out) == 0);
  std::fclose(out);
  settings_reset_defaults();
  FILE* again = fmemopen(written, written_size, "rb");
  if (again) {
    config_load_from_stream(again);
    std::fclose(again);
    check(same_value(before.player_name, g_settings.player_name));
    check(same_value(before.exe_path, g_settings.exe_path));
    check(same_value(before.maps_dir, g_settings.maps_dir));
    check(same_value(before.irc_nick, g_settings.irc_nick));
    bool kept = before.window_w > 0 && before.window_h > 0;
    check(g_settings.window_w == (kept ? before.window_w : 0));
    check(g_settings.window_h == (kept ? before.window_h : 0));
  }
  std::free(written);
  return 0;
}
