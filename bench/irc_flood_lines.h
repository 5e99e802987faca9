#pragma once
// The server side of an IRC flood as a busy network sends it: a long LIST reply, channel
// chat, joins and parts, and room announcements.
#include <string>

namespace bench {

// Ten bytes with its CR LF: a numeric the session shows in the IRC log, one row per line.
constexpr const char SHORT_FLOOD_LINE[] = "372 a :b\r\n";

inline std::string flood_line(int i) {
  switch (i % 6) {
    case 0:
    case 1:
      return ":irc.test 322 Duke #channel" + std::to_string(i) + " " + std::to_string(i % 97) +
             " :[+nt] a channel topic that is about as long as the ones people really write";
    case 2:
      return ":user" + std::to_string(i % 300) + "!u@h PRIVMSG #TalvexLauncher :message number " +
             std::to_string(i) + " in a busy channel with some ordinary chat text";
    case 3:
      return ":user" + std::to_string(i % 300) + "!u@h JOIN :#TalvexLauncher";
    case 4:
      return ":user" + std::to_string((i + 150) % 300) + "!u@h PART #TalvexLauncher :";
    default:
      return ":host" + std::to_string(i % 80) + "!u@h PRIVMSG #duke3d-rooms :!ROOM 203.0.113." +
             std::to_string(i % 250 + 1) + " - 23514 0 duke3d_w32.exe Team_Dukematch";
  }
}

}  // namespace bench
