/*
 * Captures the file summary and player names when a match starts and logs them with duration and
 * exit code when it ends, so table changes during play do not alter the line.
 */
#include "lobby/match_report.h"

#include <cstdio>
#include <string>

#include "app/message_log.h"
#include "lobby/fingerprint_ops.h"
#include "lobby/player_table.h"
#include "platform/clock.h"

namespace {
uint32_t g_started_at = 0;
std::string g_files;
std::string g_players_text;
}  // namespace

void match_report_start() {
  g_started_at = clock_ms();
  char files[256];
  fingerprint_own_summary(files, sizeof files);
  g_files = files;
  g_players_text.clear();
  for (const PlayerSlot& s : g_players.slots) {
    if (!slot_is_player(s)) continue;
    if (!g_players_text.empty()) g_players_text += ", ";
    g_players_text += s.name;
  }
}

void match_report_end(int exit_code) {
  // Zero means no match is being timed, so a second end logs nothing.
  if (g_started_at == 0) return;
  // 125000 ms gives 125 seconds, logged as 2:05.
  uint32_t seconds = (clock_ms() - g_started_at) / 1000;
  g_started_at = 0;
  chat_log_add("*** MATCH: %s | players %s | %u:%02u | exit %d ***", g_files.c_str(),
               g_players_text.empty() ? "?" : g_players_text.c_str(), seconds / 60, seconds % 60,
               exit_code);
}
