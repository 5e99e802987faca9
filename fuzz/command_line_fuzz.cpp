// The game's command line from arbitrary shared (host-sent) and personal arguments: it
// stays within its buffer, always ends with the peer-list switch, starts with the quoted
// executable, and splits without running past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "args/args_state.h"
#include "launch/launch_ops.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
char g_line[24576];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::string shared = input.substr(0, cut);
  std::string personal = cut == std::string::npos ? "" : input.substr(cut + 1);
  text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args, shared.c_str());
  text_copy(personal_args, sizeof personal_args, personal.c_str());
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "games/produke.exe");
  g_lobby.team_choice = static_cast<int>(size % 5);
  launch_build_command_line(size % 2 ? "maps/E1L1.MAP" : "", g_line, sizeof g_line);
  size_t len = std::strlen(g_line);
  check(len < sizeof g_line);
  check(len >= 17 && std::strcmp(g_line + len - 17, " -net netlist.txt") == 0);
  check(std::strncmp(g_line, "\"games/produke.exe\"", 19) == 0);
  std::vector<std::string> argv = command_line_split(g_line);
  check(!argv.empty() && argv[0] == "games/produke.exe");
  size_t total = 0;
  for (const std::string& a : argv) total += a.size();
  check(total <= len);
  return 0;
}
