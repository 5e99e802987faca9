// In-process lobbies in the tests never look for a home router: discovery would send
// multicast out of the machine. A test that brings a router fixture sets TALVEX_UPNP itself.
#include <cstdlib>

namespace {
#ifdef _WIN32
const int g_no_router = _putenv_s("TALVEX_UPNP", "0");
#else
const int g_no_router = setenv("TALVEX_UPNP", "0", 1);
#endif
}  // namespace
