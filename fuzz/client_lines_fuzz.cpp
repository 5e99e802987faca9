// The client's handling of host lines, map transfer included, from a joined client.
#include "fuzz/lobby_fuzz_setup.h"
#include "lobby/lobby_ops.h"

namespace {
void set_up_client() {
  lobby_shutdown();
  table_init();
  fuzz_lobby::close_far_ends();
  fuzz_lobby::settings_for_fuzzing();
  g_lobby = LobbyState{};
  g_lobby.host_link = fuzz_lobby::make_link(0);
  g_lobby.greet_at = clock_ms();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int& fd : fuzz_lobby::g_far) fd = fd == 0 ? -1 : fd;
  set_up_client();
  fuzz_lobby::feed_lines(data, size, 1, [](int, char* line) { client_handle_line(0, line); });
  lobby_poll();
  args_sync_tick();
  return 0;
}
