/*
 * Holds the lobby's decisions as plain functions: texts, colours and checks computed from their
 * arguments, with no lobby state read or kept. The drawing code calls them at each draw and acts
 * on the result.
 */
#include "ui/screens/lobby_rules.h"

#include <cstdio>
#include <cstring>

#include "app/ascii_text.h"
#include "ui/kit.h"

const char* args_heading(int hosting, int args_locked) {
  if (!args_locked) return "EXTRA -net ARGS  [shared: all]";
  return hosting ? "EXTRA -net ARGS  [shared: host]" : "EXTRA -net ARGS  [read-only]";
}

int args_read_only(int hosting, int args_locked) { return !hosting && args_locked ? 1 : 0; }

PingShade ping_column(int viewer_hosts, int is_local, int ping_ms, char* text, int size) {
  if (viewer_hosts && is_local) {
    snprintf(text, static_cast<size_t>(size), "%s", " LOCAL");
    return PING_LOCAL;
  }
  // Anything below 1 counts as not measured yet, so a ping of 0 waits too.
  if (ping_ms < 1) {
    snprintf(text, static_cast<size_t>(size), "%s", "  ... ");
    return PING_WAITING;
  }
  // The cap keeps the text at six characters, like the two fixed texts above. The shade uses the
  // real value: 80 is good, 81 and 200 are fair, 201 is bad.
  int shown = ping_ms > 9999 ? 9999 : ping_ms;
  snprintf(text, static_cast<size_t>(size), "%4dms", shown);
  if (ping_ms <= 80) return PING_GOOD;
  return ping_ms <= 200 ? PING_FAIR : PING_BAD;
}

Rgb team_colour(int team) {
  switch (team) {
    case 1: return Rgb{60, 120, 255};
    case 2: return Rgb{255, 70, 60};
    case 3: return Rgb{70, 220, 90};
    case 4: return Rgb{183, 111, 63};
    default: return Rgb{120, 120, 120};
  }
}

const char* team_name(int team) {
  static const char* const kNames[] = {"", "Blue", "Red", "Green", "Brown"};
  return team >= 1 && team <= 4 ? kNames[team] : "";
}

int exe_differs(const char* room_exe, const char* player_exe) {
  // An unknown name on either side is no difference.
  if (!room_exe[0] || !player_exe[0] || strcmp(player_exe, "?") == 0) return 0;
  return ascii_equals_nocase(room_exe, player_exe) ? 0 : 1;
}

int shorten_to_fit(TTF_Font* font, char* text, int limit) {
  int cut = 0;
  for (;;) {
    int len = static_cast<int>(strlen(text));
    if (len < 5 || ui_text_width(font, text) < limit) return cut;
    // Drops one character and writes the dots over the last three left: "abcdefgh" becomes
    // "abcd...", then "abc...". The length test above keeps len - 4 at 1 or more.
    text[len - 1] = '\0';
    memcpy(text + len - 4, "...", 3);
    cut = 1;
  }
}

const char* map_send_refusal(const char* path, char* out, int size) {
  size_t len = strlen(path);
  // A bare ".map" is refused here too, since a name must precede it.
  if (len <= 4) {
    snprintf(out, static_cast<size_t>(size), "%s", "!! .MAP REQUIRED");
    return out;
  }
  if (!ascii_equals_nocase(path + len - 4, ".map")) {
    snprintf(out, static_cast<size_t>(size), "!! Only .map files allowed (got %s)", path);
    return out;
  }
  return nullptr;
}
