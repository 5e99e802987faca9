// The command line: "host exe [game args]" or "join address[:port] exe", with "-name NAME".
#include <cstring>

#include "app/app_state.h"
#include "app/ascii_text.h"
#include "app/settings.h"
#include "app/message_log.h"
#include "console/console.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "net/address_text.h"
#include "platform/files.h"
#include "platform/text_copy.h"

namespace {

// Position of the "-name" option (looked for from position 2 up to the next-to-last
// argument), or -1; applies the name when found.
int apply_name_option(int argc, char** argv) {
  if (argc < 4) return -1;
  for (int i = 2; i < argc - 1; ++i) {
    if (std::strcmp(argv[i], "-name") == 0) {
      text_copy(g_settings.player_name, sizeof(g_settings.player_name), argv[i + 1]);
      sanitize_player_name();
      return i;
    }
  }
  return -1;
}

// "-map NAME": the lobby's map, NAME from the maps folder, selected as the MAP button
// selects one (the launch passes it to the game once). Returns its position or -1.
int apply_map_option(int argc, char** argv, int name_at) {
  for (int i = 3; i < argc - 1; ++i) {
    if (name_at >= 0 && (i == name_at || i == name_at + 1)) continue;
    if (std::strcmp(argv[i], "-map") != 0) continue;
    char path[MAP_PATH_SIZE];
    const char* name = argv[i + 1];
    if (is_safe_map_name(name) && name[0] && map_target_path(name, path) && file_exists(path)) {
      text_copy(g_lobby.selected_map, sizeof(g_lobby.selected_map), name);
      text_copy(g_lobby.map_path, sizeof(g_lobby.map_path), path);
    } else {
      chat_log_add("!! -map %s: no such map in the maps folder - no map selected !!", name);
    }
    return i;
  }
  return -1;
}

void apply_host(int argc, char** argv, int name_at) {
  text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), argv[2]);
  int map_at = apply_map_option(argc, argv, name_at);
  char* args = g_lobby.shared_args;
  const size_t size = sizeof(g_lobby.shared_args);
  args[0] = '\0';
  for (int i = 3; i < argc; ++i) {
    if (name_at >= 0 && (i == name_at || i == name_at + 1)) continue;
    if (map_at >= 0 && (i == map_at || i == map_at + 1)) continue;
    if (args[0]) text_append(args, size, " ");
    text_append(args, size, argv[i]);
  }
  g_app.cli_host_request = 1;
}

void apply_join(char** argv) {
  char address[96] = "";
  char port[16];
  text_copy(port, sizeof(port), g_settings.join_lobby_port);
  parse_pasted_endpoint(argv[2], address, port);
  strip_brackets(address);
  if (address[0] && looks_like_ipv6(address)) {
    text_copy(g_settings.join_ipv6, sizeof(g_settings.join_ipv6), address);
    g_settings.join_family = 6;
  } else {
    text_copy(g_settings.join_ipv4, sizeof(g_settings.join_ipv4), address);
    g_settings.join_family = 4;
  }
  text_copy(g_settings.join_lobby_port, sizeof(g_settings.join_lobby_port), port);
  text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), argv[3]);
  g_app.cli_join_request = 1;
  g_app.cli_auto_ready = 1;
}

}  // namespace

void command_line_apply(int argc, char** argv) {
  if (argc < 2 || !argv) return;
  for (int i = 0; i < argc; ++i) {
    if (!argv[i]) return;
  }
  int name_at = apply_name_option(argc, argv);
  if (ascii_equals_nocase(argv[1], "host") && argc >= 3) {
    apply_host(argc, argv, name_at);
  } else if (ascii_equals_nocase(argv[1], "join") && argc >= 4) {
    apply_join(argv);
  }
}
