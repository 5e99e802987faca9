// The command line: "host exe [game args]", "join address[:port] exe" (or an invite link
// for the address), with "-name NAME", "-password TEXT" and "-port N" (the UDP game port);
// a host also takes "-lobby-port N"; or an invite link alone, which the window joins.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/app_state.h"
#include "app/ascii_text.h"
#include "app/settings.h"
#include "app/message_log.h"
#include "console/console.h"
#include "lobby/invite_link.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "net/address_text.h"
#include "platform/files.h"
#include "platform/text_copy.h"

namespace {

// Position of an option that takes a value (looked for from position 2 up to the
// next-to-last argument, first match), or -1.
int find_option(int argc, char** argv, const char* flag) {
  for (int i = 2; i < argc - 1; ++i) {
    if (std::strcmp(argv[i], flag) == 0) return i;
  }
  return -1;
}

// The same, for host options: looked for from position 3, after the executable.
int find_option_after_exe(int argc, char** argv, const char* flag) {
  for (int i = 3; i < argc - 1; ++i) {
    if (std::strcmp(argv[i], flag) == 0) return i;
  }
  return -1;
}

struct Options {
  int name_at = -1;
  int password_at = -1;
  int port_at = -1;        // the UDP game port
  int lobby_port_at = -1;  // host only: the lobby's TCP port
  int map_at = -1;         // host only

  bool taken(int i) const {
    for (int at : {name_at, password_at, map_at, port_at, lobby_port_at}) {
      if (at >= 0 && (i == at || i == at + 1)) return true;
    }
    return false;
  }
};

void apply_name(char** argv, int at) {
  if (at < 0) return;
  text_copy(g_settings.player_name, sizeof(g_settings.player_name), argv[at + 1]);
  sanitize_player_name();
}

// What the command line could not do, told once the console is there to show it.
std::string g_notice;

// NAME from the maps folder, or NAME.map when NAME has no such ending (players type the
// map's name as the game shows it). True with the name and path selected.
bool select_map_named(const char* typed) {
  std::string names[2] = {typed, ""};
  size_t n = names[0].size();
  if (n < 4 || !ascii_equals_nocase(typed + n - 4, ".map")) names[1] = names[0] + ".map";
  for (const std::string& name : names) {
    char path[MAP_PATH_SIZE];
    if (name.empty() || !is_safe_map_name(name.c_str())) continue;
    if (!map_target_path(name.c_str(), path) || !file_exists(path)) continue;
    text_copy(g_lobby.selected_map, sizeof(g_lobby.selected_map), name.c_str());
    text_copy(g_lobby.map_path, sizeof(g_lobby.map_path), path);
    return true;
  }
  return false;
}

// The folder a map of that name would be looked for in, for the message that it is not.
std::string maps_folder_shown(const char* typed) {
  char path[MAP_PATH_SIZE];
  if (!is_safe_map_name(typed) || !map_target_path(typed[0] ? typed : "x", path)) return "?";
  std::string folder = path;
  size_t cut = folder.find_last_of("/\\");
  return cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
}

// "-map NAME": the lobby's map, NAME from the maps folder, selected as the MAP button
// selects one (the launch passes it to the game once). Returns its position or -1.
int apply_map_option(int argc, char** argv, const Options& o) {
  for (int i = 3; i < argc - 1; ++i) {
    if (o.taken(i)) continue;
    if (std::strcmp(argv[i], "-map") != 0) continue;
    const char* name = argv[i + 1];
    if (!select_map_named(name)) {
      g_notice = std::string("!! -map ") + name + ": no such map in the maps folder (" +
                 maps_folder_shown(name) + ") - no map selected !!";
    }
    return i;
  }
  return -1;
}

// A port that is no port would otherwise fall back to the default without a word.
void apply_port(const char* flag, const char* text, char* setting16) {
  bool digits = text[0] != '\0' && std::strlen(text) <= 5;
  for (const char* c = text; digits && *c; ++c) digits = ascii_is_digit(*c);
  long port = digits ? std::strtol(text, nullptr, 10) : 0;
  if (port < 1 || port > 65535) {
    std::fprintf(stderr, "%s needs a number from 1 to 65535 (got \"%s\"); using %s\n", flag, text,
                 setting16);
    return;
  }
  text_copy(setting16, 16, text);
}

void apply_game_port(const char* text) { apply_port("-port", text, g_settings.game_port); }

void apply_host(int argc, char** argv, const Options& given) {
  text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), argv[2]);
  Options o = given;
  o.map_at = apply_map_option(argc, argv, given);  // the maps folder follows the executable
  if (o.password_at >= 0) {
    text_copy(g_settings.room_password, sizeof g_settings.room_password, argv[o.password_at + 1]);
    g_settings.room_password_on = g_settings.room_password[0] ? 1 : 0;
  }
  if (o.port_at >= 0) apply_game_port(argv[o.port_at + 1]);
  if (o.lobby_port_at >= 0) {
    apply_port("-lobby-port", argv[o.lobby_port_at + 1], g_settings.host_lobby_port);
  }
  char* args = g_lobby.shared_args;
  const size_t size = sizeof(g_lobby.shared_args);
  args[0] = '\0';
  for (int i = 3; i < argc; ++i) {
    if (o.taken(i)) continue;
    if (args[0]) text_append(args, size, " ");
    text_append(args, size, argv[i]);
  }
  g_app.cli_host_request = 1;
}

// The join target from "address[:port]" or an invite link; false (error filled) for a
// refused link, which leaves the settings as they were.
bool apply_join_target(const char* text, char* error, size_t error_size) {
  char address[96] = "";
  char port[16];
  text_copy(port, sizeof(port), g_settings.join_lobby_port);
  if (invite_link_claims(text)) {
    InviteTarget target;
    if (!invite_link_parse(text, &target, error, error_size)) return false;
    text_copy(address, sizeof address, target.address);
    text_copy(port, sizeof port, target.port);
  } else {
    parse_pasted_endpoint(text, address, port);
    strip_brackets(address);
  }
  if (address[0] && looks_like_ipv6(address)) {
    text_copy(g_settings.join_ipv6, sizeof(g_settings.join_ipv6), address);
    g_settings.join_family = 6;
  } else {
    text_copy(g_settings.join_ipv4, sizeof(g_settings.join_ipv4), address);
    g_settings.join_family = 4;
  }
  text_copy(g_settings.join_lobby_port, sizeof(g_settings.join_lobby_port), port);
  return true;
}

bool apply_join(char** argv, const Options& o, char* error, size_t error_size) {
  if (!apply_join_target(argv[2], error, error_size)) return false;
  text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), argv[3]);
  if (o.password_at >= 0) {
    text_copy(g_settings.join_password, sizeof g_settings.join_password, argv[o.password_at + 1]);
  }
  if (o.port_at >= 0) apply_game_port(argv[o.port_at + 1]);
  g_app.cli_join_request = 1;
  g_app.cli_auto_ready = 1;
  return true;
}

}  // namespace

const char* command_line_notice() { return g_notice.c_str(); }

bool command_line_apply(int argc, char** argv, char* error, size_t error_size) {
  char unused[8];
  if (!error || error_size == 0) {
    error = unused;
    error_size = sizeof unused;
  }
  error[0] = '\0';
  g_notice.clear();
  if (argc < 2 || !argv) return true;
  for (int i = 0; i < argc; ++i) {
    if (!argv[i]) return true;
  }
  // A link the system hands over (a click in a browser or a chat): the window's join
  // with the saved name and game.
  if (argc == 2 && invite_link_claims(argv[1])) {
    if (!apply_join_target(argv[1], error, error_size)) return false;
    g_app.link_join_request = 1;
    return true;
  }
  Options o;
  o.name_at = argc >= 4 ? find_option(argc, argv, "-name") : -1;
  o.password_at = find_option(argc, argv, "-password");
  apply_name(argv, o.name_at);
  if (ascii_equals_nocase(argv[1], "host") && argc >= 3) {
    // Options come after the executable, so that "-port" may not be read out of its name.
    o.port_at = find_option_after_exe(argc, argv, "-port");
    o.lobby_port_at = find_option_after_exe(argc, argv, "-lobby-port");
    apply_host(argc, argv, o);
  } else if (ascii_equals_nocase(argv[1], "join") && argc >= 4) {
    o.port_at = find_option(argc, argv, "-port");
    return apply_join(argv, o, error, error_size);
  }
  return true;
}
