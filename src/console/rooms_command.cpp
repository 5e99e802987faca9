// "talvex-launcher rooms [seconds]": asks the local network once, gathers the answers for
// the given time and prints one line per room.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/ascii_text.h"
#include "console/console.h"
#include "lan/lan_rooms.h"
#include "lan/lan_service.h"
#include "platform/monotonic.h"
#include "platform/sleep.h"

namespace {
// How long to gather answers when the command line gives no number.
constexpr int DEFAULT_SECONDS = 2;
constexpr int MAX_SECONDS = 600;
constexpr uint32_t POLL_EVERY_MS = 10;
constexpr uint64_t ASK_AGAIN_MS = 1000;  // a lost datagram costs a second, not the room

// Whole seconds 0..MAX_SECONDS; -1 for anything else.
int read_seconds(const char* text) {
  size_t n = std::strlen(text);
  // The length limit comes before atoi, so a long run of digits never reaches it and cannot
  // overflow. strspn must cover the whole text, which refuses signs, spaces and letters: "600"
  // passes, "601" fails the range check below, and "-5" and "1000" fail here.
  if (n == 0 || n > 3 || std::strspn(text, "0123456789") != n) return -1;
  int seconds = std::atoi(text);
  return seconds <= MAX_SECONDS ? seconds : -1;
}

void print_room(const LanRoom& room) {
  char endpoint[96];
  lan_room_endpoint(room, endpoint, sizeof endpoint);
  std::printf("ROOM %s %d/%d %s %s %s %s\n", endpoint, room.players, room.max_players,
              room.locked ? "locked" : "open", room.exe, room.map, room.name);
}
}  // namespace

int rooms_command_run(int argc, char** argv) {
  if (argc < 2 || !ascii_equals_nocase(argv[1], "rooms")) return -1;
  // A malformed number arrives as -1 and shares the usage message with surplus arguments.
  int seconds = argc >= 3 ? read_seconds(argv[2]) : DEFAULT_SECONDS;
  if (argc > 3 || seconds < 0) {
    std::fprintf(stderr, "usage: talvex-launcher rooms [SECONDS]   (0 to %d, default %d)\n",
                 MAX_SECONDS, DEFAULT_SECONDS);
    return 2;
  }
  if (!lan_enabled()) std::fprintf(stderr, "rooms on the local network are off (TALVEX_LAN=0)\n");
  lan_ask_send();
  uint64_t end = platform_monotonic_ms() + static_cast<uint64_t>(seconds) * 1000;
  uint64_t asked = platform_monotonic_ms();
  while (platform_monotonic_ms() < end) {
    if (platform_monotonic_ms() - asked >= ASK_AGAIN_MS) {
      lan_ask_send();
      asked = platform_monotonic_ms();
    }
    // Polling every 10 ms between questions gathers answers while the wait runs.
    lan_ask_poll();
    platform_sleep_ms(POLL_EVERY_MS);
  }
  // Picks up answers that arrived during the last sleep. With 0 seconds the loop never runs and
  // this is the only poll.
  lan_ask_poll();
  lan_ask_close();
  // Rooms are printed only after the wait.
  for (int i = 0; i < g_lan_rooms.count; ++i) print_room(g_lan_rooms.rooms[i]);
  if (g_lan_rooms.count == 0) std::printf("no rooms on the local network\n");
  std::fflush(stdout);
  return 0;
}
