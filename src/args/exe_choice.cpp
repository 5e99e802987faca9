#include "args/exe_choice.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/ascii_text.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "args/args_schema.h"
#include "args/args_state.h"
#include "lobby/player_table.h"
#include "platform/clock.h"
#include "platform/dir_list.h"
#include "platform/files.h"
#include "platform/text_copy.h"

namespace {
const char* last_separator(const char* path) {
  const char* sep = nullptr;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') sep = p;
  }
  return sep;
}

bool has_json_extension(const std::string& name) {
  return name.size() >= 5 && ascii_equals_nocase(name.c_str() + name.size() - 5, ".json");
}

std::string without_extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The executable the schema was last looked for beside, however exe_path was set.
char g_schema_for[sizeof g_settings.exe_path];

// A path that named no file when last looked at, and when that was. The follow runs every
// frame, and asking the file system that often is most of what an idle window costs where
// a missing file is dear to look up (Wine scans the folder for another case of the name):
// the same path is looked at again only after kMissingLookAgainMs.
char g_missing_path[sizeof g_settings.exe_path];
uint32_t g_missing_looked_ms = 0;
const uint32_t kMissingLookAgainMs = 1000;

// In a joined lobby the header shows the host's mode, which the host sends; the player's
// own schema only shapes his own arguments.
void take_mode_from_schema(bool loaded) {
  if (!g_lobby.hosting && g_lobby.host_link != NET_NO_SOCKET) return;
  if (loaded) {
    update_game_mode();
  } else {
    g_lobby.game_mode[0] = '\0';
  }
}
}  // namespace

void exe_folder(const char* exe_path, char* out, size_t size) {
  const char* sep = last_separator(exe_path);
  out[0] = '\0';
  if (!sep) return;
  size_t len = sep == exe_path ? 1 : static_cast<size_t>(sep - exe_path);
  if (len >= size) len = size - 1;
  std::memcpy(out, exe_path, len);
  out[len] = '\0';
}

void exe_base_name(const char* exe_path, char* out, size_t size) {
  const char* sep = last_separator(exe_path);
  std::string name = without_extension(sep ? sep + 1 : exe_path);
  text_copy(out, size, name.c_str());
}

int schema_beside_exe(const char* exe_path, char* name, size_t name_size, char* path,
                      size_t path_size) {
  char folder[260];
  char base[260];
  exe_folder(exe_path, folder, sizeof folder);
  exe_base_name(exe_path, base, sizeof base);
  std::vector<std::string> files;
  if (!dir_list_files(folder, &files)) return 0;
  const std::string* candidate = nullptr;
  for (const std::string& file : files) {
    if (!has_json_extension(file)) continue;
    if (!candidate) candidate = &file;
    if (ascii_equals_nocase(without_extension(file).c_str(), base)) {
      candidate = &file;
      break;
    }
  }
  if (!candidate) return 0;
  text_copy(name, name_size, candidate->c_str());
  if (folder[0] == '\0') {
    text_copy(path, path_size, candidate->c_str());
  } else {
    bool root = std::strcmp(folder, "/") == 0;
    std::snprintf(path, path_size, "%s%s%s", folder, root ? "" : "/", candidate->c_str());
  }
  return 1;
}

void executable_chosen(const char* chosen_path) {
  text_copy(g_settings.exe_path, sizeof g_settings.exe_path, chosen_path);
  text_copy(g_schema_for, sizeof g_schema_for, g_settings.exe_path);
  char name[256];
  char path[520];
  if (!schema_beside_exe(g_settings.exe_path, name, sizeof name, path, sizeof path)) {
    take_mode_from_schema(false);
    status_set("SELECTED: %s  (no .json found next to it)", g_settings.exe_path);
    return;
  }
  bool loaded = schema_load(path) != 0;
  take_mode_from_schema(loaded);
  if (loaded) status_set("JSON auto-loaded: %s", name);
}

void executable_schema_follow() {
  if (std::strcmp(g_schema_for, g_settings.exe_path) == 0) return;
  uint32_t now = clock_ms();
  if (std::strcmp(g_missing_path, g_settings.exe_path) == 0 &&
      now - g_missing_looked_ms < kMissingLookAgainMs) {
    return;
  }
  // A path still being typed names no file yet; it is looked at again once it does.
  if (!file_exists(g_settings.exe_path)) {
    text_copy(g_missing_path, sizeof g_missing_path, g_settings.exe_path);
    g_missing_looked_ms = now;
    return;
  }
  g_missing_path[0] = '\0';
  text_copy(g_schema_for, sizeof g_schema_for, g_settings.exe_path);
  char name[256];
  char path[520];
  if (!schema_beside_exe(g_settings.exe_path, name, sizeof name, path, sizeof path)) return;
  bool loaded = schema_load(path) != 0;
  take_mode_from_schema(loaded);
  if (loaded) status_set("JSON auto-loaded: %s", name);
}
