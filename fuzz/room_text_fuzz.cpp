// Room announcement texts as other launchers post them: the first line is the sender's
// nick, every further line one "!ROOM" text. Stored rooms must be plausible and bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "irc/irc_session.h"
#include "net/address_text.h"
#include "platform/clock.h"

namespace {
void check_room(const RoomEntry& r) {
  if (r.port < 1 || r.port > 65535 || (r.locked != 0 && r.locked != 1)) std::abort();
  // "-" marks an absent address. One family may be missing, but a room with neither could not be
  // joined.
  bool no_v4 = std::strcmp(r.ipv4, "-") == 0;
  bool no_v6 = std::strcmp(r.ipv6, "-") == 0;
  if (no_v4 && no_v6) std::abort();
  if (!no_v4 && !is_valid_ipv4(r.ipv4)) std::abort();
  if (!no_v6 && !is_usable_ipv6(r.ipv6)) std::abort();
  if (!r.label[0] || !r.mode[0] || std::strchr(r.label, '_') || std::strchr(r.mode, '_')) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The clock and the room count outlive a call, so both are reset to make each input give the
  // same result on its own.
  clock_set_fake(1000);
  g_irc.room_count = 0;
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t lf = input.find('\n');
  std::string nick = input.substr(0, lf == std::string::npos ? input.size() : lf);
  // Without a line feed the whole input is the nick, and start at the end skips the loop.
  size_t start = lf == std::string::npos ? input.size() : lf + 1;
  int serial = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string text = input.substr(start, end - start);
    // The increment is done before either branch runs, so the senders go nick, nick2, nick3, nick,
    // nick5: one sender repeats while others are new.
    std::string sender = (serial++ % 3 == 0) ? nick : nick + std::to_string(serial);
    room_handle_text(sender.c_str(), text.c_str());
    start = end + 1;
  }
  // The count must be proved in range before it bounds the walk over rooms.
  if (g_irc.room_count < 0 || g_irc.room_count > IRC_MAX_ROOMS) std::abort();
  for (int i = 0; i < g_irc.room_count; ++i) check_room(g_irc.rooms[i]);
  return 0;
}
