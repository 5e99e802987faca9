// The client's handling of host lines, map transfer included, from a joined client.
#include "lobby_fuzz_setup.h"
#include "lobby/host_links.h"
#include "lobby/lobby_ops.h"

namespace {
void set_up_client() {
  fuzz_lobby::reset_lobby();
  g_lobby.host_link = fuzz_lobby::make_link(0);
  g_lobby.greet_at = clock_ms();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_up_client();
  fuzz_lobby::feed_lines(data, size, 1, [](int, char* line) { client_handle_line(0, line); });
  lobby_poll();
  args_sync_tick();
  return 0;
}
