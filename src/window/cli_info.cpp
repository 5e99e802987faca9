#include <cstdio>
#include <cstring>

#include "window/app_window.h"

namespace {
const char kVersion[] = "Talvex Launcher v2.0";

const char kUsage[] =
    "Usage:\n"
    "  talvex-launcher                         open the launcher window\n"
    "  talvex-launcher host EXE [GAME ARGS...] [-name NAME] [-password TEXT] [-map NAME]\n"
    "                  [-lobby-port N] [-port N]\n"
    "                                          host a lobby at once (console mode);\n"
    "                                          -map selects NAME from the maps folder as\n"
    "                                          the lobby's map, sent to players lacking it\n"
    "  talvex-launcher join ADDRESS[:PORT] EXE [-name NAME] [-password TEXT] [-port N]\n"
    "                                          join a lobby at once and mark ready\n"
    "  talvex-launcher rooms [SECONDS]         list the rooms on the local network: asks,\n"
    "                                          waits SECONDS (default 2) and prints\n"
    "                                          ROOM ADDRESS:PORT PLAYERS/MAX open|locked\n"
    "                                          EXE MAP NAME per room\n"
    "  talvex-launcher --help | -h             this text\n"
    "  talvex-launcher --version               the version\n"
    "\n"
    "ADDRESS is IPv4 (optionally :PORT), bare IPv6 (no port) or [IPv6] (optionally :PORT).\n"
    "-password TEXT: the room password (host: sets it; join: answers it).\n"
    "-port N: the UDP game port (default 23513) and, for a host, -lobby-port N: the\n"
    "lobby's TCP port (default 23514), so that two players or hosts can share one\n"
    "machine.\n"
    "\n"
    "Console mode prints what happens in the lobby (arrivals, departures, chat, maps,\n"
    "the reach check, the launch and the game's exit code) and takes these commands:\n"
    "  go                    host: start the match\n"
    "  who, list             the players\n"
    "  say TEXT              chat (any other line is chat too)\n"
    "  send FILE             send a .map file (host: to everyone, as the match's map)\n"
    "  quit, exit            leave\n"
    "\n"
    "Environment:\n"
    "  TALVEX_LOG            file that receives a copy of every log line\n"
    "  TALVEX_PUBLIC_IP_V4   public-address service, IPv4 only (host[:port]; empty: off)\n"
    "  TALVEX_PUBLIC_IP_V6   public-address service, dual stack (host[:port]; empty: off)\n"
    "  TALVEX_RESOLVER_V4    address probed to learn the own IPv4 source address\n"
    "                        (empty: taken from the network interfaces)\n"
    "  TALVEX_RESOLVER_V6    address probed to learn the own IPv6 source address\n"
    "  TALVEX_WINE           runner for Windows game executables (default: wine)\n"
    "  TALVEX_DIALOG         open-file dialog program taking zenity's arguments\n"
    "                        (default: zenity, else kdialog; empty: none, the window\n"
    "                        then offers its own path entry)\n"
    "  TALVEX_IRC_SERVER     IRC server at start\n"
    "  TALVEX_IRC_PORT       IRC port at start\n"
    "  TALVEX_IRC_TLS        1: IRC over TLS at start (default 0)\n"
    "  TALVEX_IRC_CA         extra trusted certificates (PEM file) for IRC over TLS\n"
    "  TALVEX_IRC_RETRY_MS   first IRC reconnect delay in ms (default 5000; the later\n"
    "                        ones keep their ratio)\n"
    "  TALVEX_UPNP           0: do not ask the home router for port mappings\n"
    "  TALVEX_SEND_QUEUE_LIMIT  bytes of lobby lines waiting for a player before it is\n"
    "                        dropped (default 1048576)\n"
    "  TALVEX_SEND_STALL_MS  time a lobby link may take no byte before the player is\n"
    "                        dropped (default 30000)\n"
    "  TALVEX_MAP_QUOTA_MB   cap on maps received from peers in one run (default 200)\n"
    "  TALVEX_GRP_TABLE      names of DUKE3D.GRP files by size (SIZE=NAME,...; for tests)\n"
    "  TALVEX_GAME_PORT      own UDP game port at start (default: 23513)\n"
    "  TALVEX_LAN            0: rooms on the local network off (neither answered nor\n"
    "                        asked)\n"
    "  TALVEX_LAN_PORT       UDP port of rooms on the local network (default 23515)\n"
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
    "  DUKE3D.GRP            the game's data, looked for in the game's folder before\n"
    "                        each launch\n"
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
