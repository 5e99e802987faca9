// The game's command line: built as one Windows-style string (it is shown to the user),
// then split into an argument array the way the game's runtime would split it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/message_log.h"
#include "app/settings.h"
#include "args/args_state.h"
#include "launch/launch_ops.h"
#include "lobby/lobby_protocol.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool word_ends_at(char c) { return c == '\0' || is_blank(c) || c == '=' || c == '"'; }

// True when the arguments, split as the game splits its command line, would carry what
// follows them into one of their own (an open double quote).
bool leaves_quote_open(const char* args) {
  std::string probe = "x ";
  probe += args;
  probe += " -net netlist.txt";
  std::vector<std::string> words = command_line_split(probe.c_str());
  size_t n = words.size();
  return n < 3 || words[n - 2] != "-net" || words[n - 1] != "netlist.txt";
}

void append_shared_args(char* out, size_t size) {
  const char* s = g_lobby.shared_args;
  while (is_blank(*s)) ++s;
  if (*s == '\0') return;
  if (args_has_word(s, "-net") || std::strstr(s, ".exe")) {
    chat_log_add("!! extra args contain -net or .exe, IGNORED");
    chat_log_add("!! the launcher already adds those for you.");
    return;
  }
  if (leaves_quote_open(s)) {
    chat_log_add("!! extra args have an unbalanced double quote, IGNORED");
    chat_log_add("!! it would swallow the -net switch the launcher adds.");
    return;
  }
  text_append(out, size, " ");
  text_append(out, size, s);
  chat_log_add("-- extra args appended: %s --", s);
}

}  // namespace

bool args_has_word(const char* text, const char* word) {
  size_t len = std::strlen(word);
  if (len == 0) return false;
  for (const char* p = std::strstr(text, word); p; p = std::strstr(p + 1, word)) {
    bool starts = p == text || is_blank(p[-1]);
    if (starts && word_ends_at(p[len])) return true;
  }
  return false;
}

bool is_produke_exe() {
  const char* name = exe_file_name(g_settings.exe_path);
  static const char prefix[] = "produke";
  for (size_t i = 0; i < sizeof prefix - 1; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

void launch_build_command_line(const char* map_found, char* out, size_t size) {
  // The peer-list switch is what makes this a network game: long argument texts are cut
  // so that it always fits.
  static const char net_piece[] = " -net netlist.txt";
  size_t room = size > sizeof net_piece ? size - (sizeof net_piece - 1) : size;
  out[0] = '\0';
  char piece[320];
  std::snprintf(piece, sizeof piece, "\"%s\"", g_settings.exe_path);
  text_append(out, room, piece);
  append_shared_args(out, room);
  if (map_found[0] != '\0') {
    std::snprintf(piece, sizeof piece, " -map \"%s\"", map_found);
    text_append(out, room, piece);
  }
  if (!args_has_word(g_lobby.shared_args, "-name")) {
    const char* name = g_settings.player_name[0] ? g_settings.player_name : "DUKE";
    std::snprintf(piece, 64, " -name \"%s\"", name);
    text_append(out, room, piece);
  }
  bool team_in_args = g_lobby.shared_args[0] && args_has_word(g_lobby.shared_args, "-team");
  if (g_lobby.team_choice > 0 && is_produke_exe() && !team_in_args) {
    std::snprintf(piece, sizeof piece, " -team %d", g_lobby.team_choice);
    text_append(out, room, piece);
  }
  if (personal_args[0] != '\0') {
    text_append(out, room, " ");
    text_append(out, room, personal_args);
  }
  text_append(out, size, net_piece);
}
