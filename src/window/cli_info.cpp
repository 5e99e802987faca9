#include <cstdio>
#include <cstring>

#include "window/app_window.h"

namespace {
const char kVersion[] = "Talvex Launcher v2.0";

const char kUsage[] =
    "Usage:\n"
    "  talvex-launcher                         open the launcher window\n"
    "  talvex-launcher host EXE [GAME ARGS...] [-name NAME]\n"
    "                                          host a lobby at once (console mode)\n"
    "  talvex-launcher join ADDRESS[:PORT] EXE [-name NAME]\n"
    "                                          join a lobby at once and mark ready\n"
    "  talvex-launcher --help | -h             this text\n"
    "  talvex-launcher --version               the version\n"
    "\n"
    "ADDRESS is IPv4 (optionally :PORT), bare IPv6 (no port) or [IPv6] (optionally :PORT).\n"
    "In console mode the terminal takes the commands go, quit (or exit) and who (or list).\n"
    "\n"
    "Environment:\n"
    "  TALVEX_LOG            file that receives a copy of every log line\n"
    "  TALVEX_PUBLIC_IP_V4   public-address service, IPv4 only (host[:port]; empty: off)\n"
    "  TALVEX_PUBLIC_IP_V6   public-address service, dual stack (host[:port]; empty: off)\n"
    "  TALVEX_RESOLVER_V4    address probed to learn the own IPv4 source address\n"
    "  TALVEX_RESOLVER_V6    address probed to learn the own IPv6 source address\n"
    "  TALVEX_WINE           runner for Windows game executables (default: wine)\n"
    "  TALVEX_DIALOG         open-file dialog program taking zenity's arguments\n"
    "                        (default: zenity, else kdialog; empty: none)\n"
    "  TALVEX_IRC_SERVER     IRC server at start\n"
    "  TALVEX_IRC_PORT       IRC port at start\n"
    "  TALVEX_GAME_PORT      own UDP game port at start (default: 23513)\n"
    "\n"
    "Files in the working directory:\n"
    "  launcher.cfg          settings (nick, exe, mapsdir, irc_nick); read at start,\n"
    "                        written at exit\n"
    "  font.ttf              font used instead of the system's monospace font\n"
    "  startup.mp3           played at start\n"
    "  notify.mp3            played for chat lines\n"
    "  alert.mp3             played for alerts\n"
    "Other files:\n"
    "  netlist.txt           written into the game's folder before each launch\n"
    "  maps folder           received map files are stored there\n";
}  // namespace

int cli_info_handle(int argc, char** argv) {
  if (argc != 2) return 0;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    return 1;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kVersion);
    return 1;
  }
  return 0;
}
