// The settings record, its start values and the two name sanitisers.
#include "app/settings.h"

#include <cstdlib>
#include <cstring>

#include "app/ascii_text.h"
#include "app/endpoint_text.h"
#include "platform/text_copy.h"

namespace {

const char DEFAULT_IRC_SERVER[] = "irc.dal.net";  // DALnet's round-robin name
const char DEFAULT_IRC_PORT[] = "6667";

bool is_name_char(char c) { return ascii_is_letter(c) || ascii_is_digit(c) || c == '_' || c == '-'; }

// TALVEX_IRC_SERVER may be a host, "host:port" or "[v6]:port"; set but empty means that
// no IRC server is configured. TALVEX_IRC_PORT, when set and not empty, wins for the port.
void apply_irc_environment(Settings* s) {
  const char* server = std::getenv("TALVEX_IRC_SERVER");
  if (server) {
    char host[96] = "";
    char port[16] = "";
    parse_pasted_endpoint(server, host, port);
    strip_brackets(host);
    text_copy(s->irc_server, sizeof(s->irc_server), host);
    if (port[0]) text_copy(s->irc_port, sizeof(s->irc_port), port);
  }
  const char* port = std::getenv("TALVEX_IRC_PORT");
  if (port && port[0]) text_copy(s->irc_port, sizeof(s->irc_port), port);
}

void apply_tls_environment(Settings* s) {
  s->irc_tls_stored = s->irc_tls;
  s->irc_tls_forced = -1;
  const char* tls = std::getenv("TALVEX_IRC_TLS");
  if (tls && (std::strcmp(tls, "1") == 0 || std::strcmp(tls, "0") == 0)) {
    s->irc_tls_forced = tls[0] == '1';
    s->irc_tls = s->irc_tls_forced;
  }
}

// TALVEX_GAME_PORT, when set and not empty, is the start value of the own UDP game port:
// console mode has no field for it, and two launchers on one machine need two ports.
void apply_game_port_environment(Settings* s) {
  const char* port = std::getenv("TALVEX_GAME_PORT");
  if (port && port[0]) text_copy(s->game_port, sizeof(s->game_port), port);
}

Settings settings_defaults() {
  Settings s = {"DUKE", "duke3d_w32.exe", "", "DukePlayer", "", "", "23514", "23513", "23514",
                "", "", 4, "", 0, "", 0, "", "", 0, 0, 0, 0, -1};
  text_copy(s.irc_server, sizeof(s.irc_server), DEFAULT_IRC_SERVER);
  text_copy(s.irc_port, sizeof(s.irc_port), DEFAULT_IRC_PORT);
  apply_irc_environment(&s);
  apply_tls_environment(&s);
  apply_game_port_environment(&s);
  return s;
}

}  // namespace

void settings_apply_tls_environment() { apply_tls_environment(&g_settings); }

int settings_irc_tls_to_store() {
  // The switch still where the variable put it: the run did not change the stored choice.
  if (g_settings.irc_tls_forced >= 0 && g_settings.irc_tls == g_settings.irc_tls_forced) {
    return g_settings.irc_tls_stored;
  }
  return g_settings.irc_tls ? 1 : 0;
}

Settings g_settings = settings_defaults();

void settings_reset_defaults() { g_settings = settings_defaults(); }

void sanitize_player_name() {
  char* name = g_settings.player_name;
  const size_t size = sizeof(g_settings.player_name);
  char clean[sizeof(g_settings.player_name)];
  size_t kept = 0;
  for (size_t i = 0; i < size && name[i] != '\0' && kept < size - 1; ++i) {
    char c = name[i];
    if (c == ' ') {
      clean[kept++] = '_';
    } else if (is_name_char(c)) {
      clean[kept++] = c;
    }
  }
  clean[kept] = '\0';
  text_copy(name, size, kept ? clean : "DUKE");
}

void sanitize_irc_nick(char* nick32) {
  constexpr size_t SIZE = 32;
  constexpr size_t MAX_KEPT = 15;
  char kept_text[MAX_KEPT + 1];
  size_t kept = 0;
  for (size_t i = 0; i < SIZE && nick32[i] != '\0' && kept < MAX_KEPT; ++i) {
    if (is_name_char(nick32[i])) kept_text[kept++] = nick32[i];
  }
  kept_text[kept] = '\0';
  char result[MAX_KEPT + 2] = "";
  if (kept == 0) {
    text_copy(result, sizeof(result), "DukePlayer");
  } else {
    if (!ascii_is_letter(kept_text[0])) text_copy(result, sizeof(result), "D");
    text_append(result, sizeof(result), kept_text);
  }
  text_copy(nick32, SIZE, result);
}
