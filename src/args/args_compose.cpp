// Turning the schema's entries into argument text, and the lobby's game-mode text.
#include <cstring>

#include "app/ascii_text.h"
#include "app/status_line.h"
#include "args/args_schema.h"
#include "args/args_state.h"
#include "lobby/lobby_ops.h"
#include "lobby/player_table.h"
#include "platform/text_copy.h"

namespace {

// Appends one word, with a single space before it unless it is the first.
void append_word(char* out, size_t size, const char* word) {
  if (out[0] != '\0') text_append(out, size, " ");
  text_append(out, size, word);
}

void append_entry(char* out, size_t size, const ArgEntry& entry) {
  if (!entry.is_text) {
    if (entry.enabled) append_word(out, size, entry.prefix);
    return;
  }
  // A text entry is governed by its value alone: enabled is not consulted, and an empty value
  // drops the prefix too.
  if (entry.value[0] == '\0') return;
  append_word(out, size, entry.prefix);
  size_t len = std::strlen(entry.prefix);
  // One space at most is added between prefix and value: "-map " and "-map" both give "-map E1L1"
  // for the value "E1L1", while "/v" with concat set gives "/v3" for "3".
  bool prefix_spaced = len > 0 && entry.prefix[len - 1] == ' ';
  if (!prefix_spaced && !entry.concat) text_append(out, size, " ");
  text_append(out, size, entry.value);
}

}  // namespace

bool args_entry_is_personal(const ArgEntry* entry) {
  return ascii_equals_nocase(entry->type, "client");
}

void compose_args(char* out, int size, int personal) {
  if (size <= 0) return;
  // append_word takes an empty buffer as the sign of the first word, so old text must go before
  // the loop.
  out[0] = '\0';
  for (int i = 0; i < g_args_schema.count; ++i) {
    const ArgEntry& entry = g_args_schema.entries[i];
    // Both sides are compared as bool, so any non-zero personal selects the personal entries.
    if (args_entry_is_personal(&entry) != (personal != 0)) continue;
    append_entry(out, size_t(size), entry);
  }
}

void update_game_mode() {
  g_lobby.game_mode[0] = '\0';
  for (int i = 0; i < g_args_schema.count; ++i) {
    const ArgEntry& entry = g_args_schema.entries[i];
    // The first entry with this id decides; with none, the mode stays empty.
    if (!ascii_equals_nocase(entry.id, "game_mode")) continue;
    for (int k = 0; k < entry.option_count; ++k) {
      if (std::strcmp(entry.options[k].value, entry.value) == 0) {
        text_copy(g_lobby.game_mode, sizeof g_lobby.game_mode, entry.options[k].label);
        return;
      }
    }
    // A value matching no option is shown as it stands.
    text_copy(g_lobby.game_mode, sizeof g_lobby.game_mode, entry.value);
    return;
  }
}

void clear_params(int personal) {
  for (int i = 0; i < g_args_schema.count; ++i) {
    ArgEntry& entry = g_args_schema.entries[i];
    if (args_entry_is_personal(&entry) != (personal != 0)) continue;
    entry.enabled = 0;
    entry.value[0] = '\0';
  }
  // Personal arguments stay on this machine, so this branch returns before the broadcast.
  if (personal) {
    personal_args[0] = '\0';
    return;
  }
  g_lobby.shared_args[0] = '\0';
  g_lobby.game_mode[0] = '\0';
  if (g_lobby.hosting) broadcast_args();
}

void apply_args(int personal) {
  if (personal) {
    compose_args(personal_args, int(sizeof personal_args), 1);
    status_set("USER CONFIG applied to your personal launch args");
    return;
  }
  compose_args(g_lobby.shared_args, int(sizeof g_lobby.shared_args), 0);
  // The mode is refreshed before the broadcast, so both shared texts are current when the host
  // sends.
  update_game_mode();
  if (g_lobby.hosting) broadcast_args();
  status_set("JSON args applied to EXTRA -net ARGS field");
}
