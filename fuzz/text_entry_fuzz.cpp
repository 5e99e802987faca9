// Typed and pasted text into every kind of field, followed by editing keys: the buffer
// stays terminated within its capacity, holds only bytes its field accepts, and the
// caret stays inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "ui/text_entry.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

char g_free[160];

struct Target {
  char* buffer;
  int capacity;
};

Target pick(uint8_t selector) {
  Settings& s = g_settings;
  const Target targets[] = {
      {s.join_ipv4, sizeof s.join_ipv4},   {s.join_ipv6, sizeof s.join_ipv6},
      {s.irc_port, sizeof s.irc_port},     {s.irc_nick, sizeof s.irc_nick},
      {s.player_name, sizeof s.player_name}, {g_free, 24},
      {g_free, sizeof g_free},             {g_free, 2},
  };
  return targets[selector % (sizeof targets / sizeof targets[0])];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  settings_reset_defaults();
  g_free[0] = 0;
  Target t = pick(data[0]);
  g_focus = TextFocus();
  g_focus.field = t.buffer;
  g_focus.capacity = t.capacity;
  g_focus.caret = data[1] % (static_cast<int>(std::strlen(t.buffer)) + 1);  // defaults are ASCII
  g_focus.selected = data[1] & 1;
  // The rest: text chunks separated by zero bytes; a chunk of one byte below 6 is a key.
  std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = rest.find('\0', at);
    if (end == std::string::npos) end = rest.size();
    std::string chunk = rest.substr(at, end - at);
    if (chunk.size() == 1 && static_cast<uint8_t>(chunk[0]) < 6) {
      text_key(static_cast<TextKey>(chunk[0]));
    } else {
      text_insert(chunk.c_str());
    }
    int len = static_cast<int>(std::strlen(t.buffer));
    check(len < t.capacity);
    check(g_focus.caret >= 0 && g_focus.caret <= len);
    for (int i = 0; i < len; ++i) check(field_accepts(static_cast<unsigned char>(t.buffer[i])));
    at = end + 1;
  }
  return 0;
}
