// launcher.cfg: the settings that survive a restart. Keys it does not know are skipped,
// and keys it lacks keep their defaults, so older and newer files both load.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ascii_text.h"
#include "app/settings.h"
#include "app/window_size.h"
#include "platform/app_folders.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/text_copy.h"

namespace {

bool is_trailing_junk(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

}  // namespace

void config_apply_line(char* line) {
  size_t n = std::strlen(line);
  while (n > 0 && is_trailing_junk(line[n - 1])) line[--n] = '\0';
  if (n == 0 || line[0] == '#') return;
  char* equals = std::strchr(line, '=');
  if (!equals) return;
  *equals = '\0';
  const char* key = line;
  while (*key == ' ' || *key == '\t') ++key;
  const char* value = equals + 1;
  if (ascii_equals_nocase(key, "nick")) {
    text_copy(g_settings.player_name, sizeof(g_settings.player_name), value);
    sanitize_player_name();
  } else if (ascii_equals_nocase(key, "exe")) {
    text_copy(g_settings.exe_path, sizeof(g_settings.exe_path), value);
  } else if (ascii_equals_nocase(key, "mapsdir")) {
    text_copy(g_settings.maps_dir, sizeof(g_settings.maps_dir), value);
  } else if (ascii_equals_nocase(key, "irc_nick")) {
    text_copy(g_settings.irc_nick, sizeof(g_settings.irc_nick), value);
  } else if (ascii_equals_nocase(key, "window_w")) {
    g_settings.window_w = window_side_parse(value);
  } else if (ascii_equals_nocase(key, "window_h")) {
    g_settings.window_h = window_side_parse(value);
  } else if (ascii_equals_nocase(key, "irc_tls")) {
    g_settings.irc_tls = std::strcmp(value, "1") == 0 ? 1 : 0;
  }
}

void config_load_from_stream(FILE* file) {
  // A line longer than 511 bytes arrives in pieces; each piece counts as a line.
  char line[512];
  while (std::fgets(line, sizeof(line), file)) config_apply_line(line);
  settings_apply_tls_environment();
}

void config_load() {
  std::string path = app_settings_file();
  FILE* file = path.empty() ? nullptr : file_open(path.c_str(), "rb");
  if (!file) return;
  config_load_from_stream(file);
  std::fclose(file);
}

int config_write_to_stream(FILE* file) {
  int r = std::fprintf(file,
                       "# TalvexLauncher persistent config \xE2\x80\x94 edit by hand if needed.\n"
                       "# Lines starting with # are ignored.\n"
                       "nick=%s\nexe=%s\nmapsdir=%s\nirc_nick=%s\nirc_tls=%d\n",
                       g_settings.player_name, g_settings.exe_path, g_settings.maps_dir,
                       g_settings.irc_nick, settings_irc_tls_to_store());
  if (r >= 0 && g_settings.window_w > 0 && g_settings.window_h > 0) {
    r = std::fprintf(file, "window_w=%d\nwindow_h=%d\n", g_settings.window_w, g_settings.window_h);
  }
  return r < 0 ? -1 : 0;
}

void config_save() {
  // Written beside the old file and renamed over it, so that a failed or interrupted write
  // never leaves a truncated launcher.cfg behind.
  std::string path = app_settings_file();
  if (path.empty() || !app_make_settings_dir()) return;
  char temp_path[4096];
  FILE* file = file_replace_begin(path.c_str(), temp_path, sizeof(temp_path));
  if (!file) return;
  if (config_write_to_stream(file) != 0) {
    file_replace_abort(file, temp_path);
    return;
  }
  file_replace_commit(file, temp_path, path.c_str());
}
