#pragma once
// The IRC session of a benchmark talks to its own server on this machine, as "Duke".
#include <string>

#include "app/settings.h"
#include "platform/text_copy.h"

namespace bench {

inline void irc_settings_for_local_server(int port) {
  text_copy(g_settings.irc_server, sizeof g_settings.irc_server, "127.0.0.1");
  text_copy(g_settings.irc_port, sizeof g_settings.irc_port, std::to_string(port).c_str());
  text_copy(g_settings.irc_nick, sizeof g_settings.irc_nick, "Duke");
}

}  // namespace bench
