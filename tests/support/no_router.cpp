// In-process lobbies in the tests never look for a home router: discovery would send
// multicast out of the machine. A test that brings a router fixture sets TALVEX_UPNP itself.
// Nor do they ask the machine's own network for rooms (broadcasts); tests of that run
// launchers inside namespaces with TALVEX_LAN=1.
#include <cstdlib>

namespace {
#ifdef _WIN32
const int g_no_router = _putenv_s("TALVEX_UPNP", "0");
const int g_no_lan = _putenv_s("TALVEX_LAN", "0");
#else
const int g_no_router = setenv("TALVEX_UPNP", "0", 1);
const int g_no_lan = setenv("TALVEX_LAN", "0", 1);
#endif
}  // namespace
