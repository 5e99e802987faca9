// Server lines fed to the IRC line handler of a session that is registered and sits in
// its channels. The input is cut into lines at LF; the tables must stay within bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "irc/irc_session.h"
#include "platform/clock.h"
#include "platform/text_copy.h"

namespace {
void reset_session() {
  g_irc = IrcSession{};
  g_irc.state = IRC_IN_CHANNEL;
  g_irc.cap_state = 3;
  for (int& joined : g_irc.lobby_joined) joined = 1;
  text_copy(g_settings.irc_nick, sizeof g_settings.irc_nick, "Duke");
  user_add("Duke");
  user_add("ann");
  room_upsert("ann", "203.0.113.5", "-", 23514, 0, "x", "-");
}

bool terminated(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

void check_tables() {
  if (g_irc.user_count < 0 || g_irc.user_count > IRC_MAX_USERS) std::abort();
  if (g_irc.room_count < 0 || g_irc.room_count > IRC_MAX_ROOMS) std::abort();
  for (int i = 0; i < g_irc.user_count; ++i) {
    if (!terminated(g_irc.users[i], IRC_NICK_SIZE) || !g_irc.users[i][0]) std::abort();
  }
  for (int i = 0; i < g_irc.room_count; ++i) {
    const RoomEntry& r = g_irc.rooms[i];
    if (r.port < 0 || r.port > 65535 || (r.locked != 0 && r.locked != 1)) std::abort();
    if (!terminated(r.ipv4, sizeof r.ipv4) || !terminated(r.label, sizeof r.label)) std::abort();
  }
  if (!terminated(g_irc.chat_channel, sizeof g_irc.chat_channel)) std::abort();
  if (!terminated(g_settings.irc_nick, sizeof g_settings.irc_nick)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clock_set_fake(1000);
  reset_session();
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size()) {
    size_t lf = input.find('\n', start);
    if (lf == std::string::npos) lf = input.size();
    std::string line = input.substr(start, lf - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) irc_handle_line(line.c_str());
    check_tables();
    clock_advance_fake(30001);
    room_expire();
    start = lf + 1;
  }
  return 0;
}
