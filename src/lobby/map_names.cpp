// Naming and placement of map files: which remote names are acceptable and where a
// received map is stored.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/settings.h"
#include "lobby/map_transfer.h"
#include "platform/app_folders.h"
#include "platform/file_store.h"
#include "platform/files.h"
#include "platform/text_copy.h"

namespace {

// The maps_dir setting without trailing separators and blanks; empty when unset.
void configured_maps_dir(char* out260) {
  text_copy(out260, MAP_PATH_SIZE, g_settings.maps_dir);
  size_t n = std::strlen(out260);
  while (n > 0 && std::strchr("\\/ \t", out260[n - 1])) out260[--n] = '\0';
}

// The folder of exe_path (before its last backslash, else its last slash); false when
// there is none.
bool exe_dir(char* out260) {
  text_copy(out260, MAP_PATH_SIZE, g_settings.exe_path);
  char* sep = std::strrchr(out260, '\\');
  if (!sep) sep = std::strrchr(out260, '/');
  if (!sep || sep == out260) return false;
  *sep = '\0';
  return true;
}

constexpr size_t kHashDigits = 8;

// The parts of a stored form: the stem as it is kept (cut so that stem, "-", the digits
// and the extension fit MAP_NAME_MAX) and the extension (from the last dot; may be empty).
void split_for_stored_form(const char* name, size_t* stem_kept, const char** ext) {
  const char* dot = std::strrchr(name, '.');
  *ext = dot ? dot : name + std::strlen(name);
  size_t stem = static_cast<size_t>(*ext - name);
  size_t room = MAP_NAME_MAX - 1 - kHashDigits;
  size_t ext_len = std::strlen(*ext);
  room = ext_len < room ? room - ext_len : 0;
  *stem_kept = stem < room ? stem : room;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool equals_nocase(const char* a, size_t n, const char* b) {
  if (std::strlen(b) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  return true;
}

// Windows opens a device, not a file, for these names whatever extension follows and
// whatever blanks end the name before it; a Linux host may send them to a Windows player.
bool is_windows_device_name(const char* name) {
  size_t n = std::strcspn(name, ".");
  while (n > 0 && name[n - 1] == ' ') --n;
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (equals_nocase(name, n, device)) return true;
  }
  // COM0-COM9 and LPT0-LPT9, and the superscript digits that Windows reads as 1, 2 and 3.
  for (const char* port : {"COM", "LPT"}) {
    if (n < 4 || !equals_nocase(name, 3, port)) continue;
    const char* digit = name + 3;
    if (n == 4 && *digit >= '0' && *digit <= '9') return true;
    if (n == 5 && (std::strncmp(digit, "\xC2\xB9", 2) == 0 || std::strncmp(digit, "\xC2\xB2", 2) == 0 ||
                   std::strncmp(digit, "\xC2\xB3", 2) == 0)) {
      return true;
    }
  }
  return false;
}

}  // namespace

void map_stored_name(const char* name, const unsigned char digest[SHA1_DIGEST_BYTES],
                     char* out80) {
  size_t stem = 0;
  const char* ext = nullptr;
  split_for_stored_form(name, &stem, &ext);
  std::snprintf(out80, MAP_NAME_MAX + 1, "%.*s-%02x%02x%02x%02x%s", static_cast<int>(stem), name,
                digest[0], digest[1], digest[2], digest[3], ext);
}

bool map_name_is_stored_form(const char* name, const char* stored) {
  if (std::strcmp(name, stored) == 0) return true;
  size_t stem = 0;
  const char* ext = nullptr;
  split_for_stored_form(name, &stem, &ext);
  if (std::strlen(stored) != stem + 1 + kHashDigits + std::strlen(ext)) return false;
  if (std::strncmp(stored, name, stem) != 0 || stored[stem] != '-') return false;
  for (size_t i = 0; i < kHashDigits; ++i) {
    if (!is_lower_hex(stored[stem + 1 + i])) return false;
  }
  return std::strcmp(stored + stem + 1 + kHashDigits, ext) == 0;
}

bool is_safe_map_name(const char* name) {
  if (std::strlen(name) > 259) return false;
  if (std::strstr(name, "..")) return false;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || c == 127) return false;
  }
  return std::strpbrk(name, "\\/\"<>|:*?") == nullptr && !is_windows_device_name(name);
}

bool map_target_path(const char* name, char* out260) {
  char dir[MAP_PATH_SIZE];
  configured_maps_dir(dir);
  if (dir[0] != '\0') {
    if (!fs_is_directory(dir)) fs_make_directory(dir);
    if (fs_is_directory(dir)) return path_join(out260, MAP_PATH_SIZE, dir, name);
  }
  if (!exe_dir(dir)) {
    text_copy(out260, MAP_PATH_SIZE, name);
    if (app_folders().portable) return std::strlen(name) < MAP_PATH_SIZE;
    // An installed launcher writes nothing into the working folder.
    std::string own = app_received_maps_dir();
    return !own.empty() && path_join(out260, MAP_PATH_SIZE, own.c_str(), name);
  }
  char sub[MAP_PATH_SIZE];
  for (const char* folder : {"maps", "mapas"}) {
    if (path_join(sub, MAP_PATH_SIZE, dir, folder) && fs_is_directory(sub)) {
      return path_join(out260, MAP_PATH_SIZE, sub, name);
    }
  }
  return path_join(out260, MAP_PATH_SIZE, dir, name);
}
