// The host's handling of client lines, map transfer included, from a lobby with the host,
// two greeted clients and one that still has to answer the password challenge.
#include "lobby_fuzz_setup.h"
#include "lobby/host_links.h"
#include "lobby/lobby_ops.h"

namespace {
void add_client(int k, int authed, const char* name) {
  if (slot_alloc() != k) abort();
  PlayerSlot& s = g_players.slots[k];
  s.sock = fuzz_lobby::make_link(k);
  s.authed = authed;
  text_copy(s.name, sizeof s.name, name);
  text_copy(s.address, sizeof s.address, "127.0.0.1");
  text_copy(s.nonce, sizeof s.nonce, "0123456789abcdef");
  s.game_port = 23513;
}

void set_up_host() {
  fuzz_lobby::reset_lobby();
  g_lobby.hosting = 1;
  g_lobby.args_locked = static_cast<int>(clock_ms() & 1);
  int own = slot_alloc();
  g_players.slots[own].is_local = 1;
  g_players.slots[own].authed = 1;
  text_copy(g_players.slots[own].name, sizeof g_players.slots[own].name, "HOST");
  g_lobby.my_index = own;
  add_client(1, 1, "Ann");
  add_client(2, 1, "Bob");
  add_client(3, 0, "JOINING");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_up_host();
  fuzz_lobby::feed_lines(data, size, 4, [](int k, char* line) { host_handle_line(k, line); });
  lobby_poll();
  ping_round();
  return 0;
}
