// Server bytes fed to the IRC line reader of a session that is registered and sits in its
// channels, in chunks whose sizes the input chooses: tags, lines longer than IRC allows and
// lines split across reads all pass through the reader; the tables must stay within bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
  text_copy(g_irc.nick, sizeof g_irc.nick, "Duke");
  user_add("Duke");
  user_add("ann");
  room_upsert("ann", "203.0.113.5", "-", 23514, 0, "x", "-");
}

bool terminated(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

void check_tables() {
  if (g_irc.user_count < 0 || g_irc.user_count > IRC_MAX_USERS) std::abort();
  if (g_irc.users_unlisted < 0 || irc_member_count() < g_irc.user_count) std::abort();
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
  if (!terminated(g_irc.nick, sizeof g_irc.nick)) std::abort();
  if (g_irc.recv_len < 0 || g_irc.recv_len >= IRC_RECV_SIZE) std::abort();
  if (g_irc.extra_count < 0 || g_irc.extra_count > IRC_MAX_EXTRA_CHANNELS) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clock_set_fake(1000);
  reset_session();
  if (size == 0) return 0;
  // The first byte picks the read size (1..256 bytes), so lines arrive whole or in pieces.
  size_t chunk = static_cast<size_t>(data[0]) + 1;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  size_t left = size - 1;
  while (left > 0) {
    size_t n = left < chunk ? left : chunk;
    irc_take_bytes(bytes, static_cast<int>(n));
    check_tables();
    clock_advance_fake(30001);
    room_expire();
    bytes += n;
    left -= n;
  }
  return 0;
}
