/*
 * Answers the informational arguments with text on standard output, before the window program
 * starts up. The help text is a table of rows, each tagged with the systems it holds for;
 * cli_help_text keeps the rows of one system and joins them, and cli_info_handle prints the result
 * for this build, followed by app_folders_text(). The return value tells app_main whether to stop,
 * so an ordinary start passes through without output.
 */
#include "window/cli_info.h"

#include <cstdio>
#include <cstring>

#include "platform/app_folders.h"
#include "window/app_window.h"

namespace {
// Printed as it stands for --version; the line break is added at the print call, so the text
// carries none.
const char kVersion[] = "Talvex Launcher v2.0";

// 1 | 2 = 3, so a row with this mask passes the filter for either system.
const unsigned kAll = HELP_LINUX | HELP_WINDOWS;

struct HelpLine {
  // HelpSystem bits joined with |. The type is a plain integer, since joining two enumerators
  // gives one that would not convert back to the enum without a cast. A row with 0 would match no
  // system and stay hidden.
  unsigned systems;
  // Written without a line break, which cli_help_text appends. It must not be null, because it is
  // added to a std::string.
  const char* text;
};

// The whole --help text, one row per line, each shown on the systems it is true for. A
// line stays within 80 columns (a console's width), so it reads unwrapped everywhere.
const HelpLine kHelp[] = {
    {kAll, "Usage:"},
    {kAll, "  talvex-launcher                         open the launcher window"},
    {kAll, "  talvex-launcher host EXE [GAME ARGS...] [-name NAME] [-password TEXT]"},
    {kAll, "                  [-map NAME] [-lobby-port N] [-port N]"},
    {kAll, "                                          host a lobby at once (console mode);"},
    {kAll, "                                          -map selects NAME (or NAME.map) from"},
    {kAll, "                                          the maps folder as the lobby's map,"},
    {kAll, "                                          sent to players lacking it"},
    {kAll, "  talvex-launcher join ADDRESS[:PORT] EXE [-name NAME] [-password TEXT]"},
    {kAll, "                  [-port N]               join a lobby at once and mark ready"},
    {kAll, "  talvex-launcher rooms [SECONDS]         list the rooms on the local network:"},
    {kAll, "                                          asks, waits SECONDS (default 2) and"},
    {kAll, "                                          prints per room: ROOM ADDRESS:PORT"},
    {kAll, "                                          PLAYERS/MAX open|locked EXE MAP NAME"},
    {kAll, "  talvex-launcher talvex://join/ADDRESS[:PORT]"},
    {kAll, "                                          open the window and join that lobby"},
    {kAll, "                                          with the saved name and game (a link"},
    {kAll, "                                          a friend shared; join takes one too)"},
    {kAll, "  talvex-launcher --help | -h             this text"},
    {kAll, "  talvex-launcher --version               the version"},
    {HELP_WINDOWS, ""},
    {HELP_WINDOWS, "In cmd.exe or PowerShell type talvex-launcher without .exe: that runs"},
    {HELP_WINDOWS, "talvex-launcher.com, which holds the console until the launcher ends (the"},
    {HELP_WINDOWS, "window program alone would give the prompt back at once)."},
    {kAll, ""},
    {kAll, "ADDRESS is IPv4 (optionally :PORT), bare IPv6 (no port) or [IPv6] (optionally"},
    {kAll, ":PORT)."},
    {kAll, "-password TEXT: the room password (host: sets it; join: answers it). A join"},
    {kAll, "whose password the host refuses ends with exit code 2."},
    {kAll, "-port N: the UDP game port (default 23513) and, for a host, -lobby-port N: the"},
    {kAll, "lobby's TCP port (default 23514), so that two players or hosts can share one"},
    {kAll, "machine."},
    {kAll, ""},
    {kAll, "Console mode prints what happens in the lobby (arrivals, departures, chat, maps,"},
    {kAll, "the reach check, the launch and the game's exit code) and takes these commands:"},
    {kAll, "  go                    host: start the match"},
    {kAll, "  who, list             the players"},
    {kAll, "  say TEXT              chat (any other line is chat too)"},
    {kAll, "  send FILE             send a .map file (host: to everyone, as the match's map)"},
    {kAll, "  quit, exit            leave"},
    {kAll, ""},
    {kAll, "Environment:"},
    {kAll, "  TALVEX_LOG            file that receives a copy of every log line"},
    {kAll, "  TALVEX_PUBLIC_IP_V4   public-address service, IPv4 only (host[:port];"},
    {kAll, "                        empty: off)"},
    {kAll, "  TALVEX_PUBLIC_IP_V6   public-address service, dual stack (host[:port];"},
    {kAll, "                        empty: off)"},
    {kAll, "  TALVEX_RESOLVER_V4    address probed to learn the own IPv4 source address"},
    {kAll, "                        (empty: taken from the network interfaces)"},
    {kAll, "  TALVEX_RESOLVER_V6    address probed to learn the own IPv6 source address"},
    {HELP_LINUX, "  TALVEX_WINE           runner for Windows game executables (default: wine)"},
    {HELP_LINUX, "  TALVEX_DIALOG         open-file dialog program taking zenity's arguments"},
    {HELP_LINUX, "                        (default: zenity, else kdialog; empty: none, the window"},
    {HELP_LINUX, "                        then offers its own path entry)"},
    {kAll, "  TALVEX_IRC_SERVER     IRC server at start"},
    {kAll, "  TALVEX_IRC_PORT       IRC port at start"},
    {kAll, "  TALVEX_IRC_TLS        1: IRC over TLS at start (default 0)"},
    {kAll, "  TALVEX_IRC_CA         extra trusted certificates (PEM file) for IRC over TLS"},
    {kAll, "  TALVEX_IRC_RETRY_MS   first IRC reconnect delay in ms (default 5000; the later"},
    {kAll, "                        ones keep their ratio)"},
    {kAll, "  TALVEX_UPNP           0: do not ask the home router for port mappings"},
    {kAll, "  TALVEX_SEND_QUEUE_LIMIT  bytes of lobby lines waiting for a player before it"},
    {kAll, "                        is dropped (default 1048576)"},
    {kAll, "  TALVEX_SEND_STALL_MS  time a lobby link may take no byte before the player is"},
    {kAll, "                        dropped (default 30000)"},
    {kAll, "  TALVEX_MAP_QUOTA_MB   cap on maps received from peers in one run (default 200)"},
    {kAll, "  TALVEX_GRP_TABLE      names of DUKE3D.GRP files by size (SIZE=NAME,...;"},
    {kAll, "                        for tests)"},
    {kAll, "  TALVEX_GAME_PORT      own UDP game port at start (default: 23513)"},
    {kAll, "  TALVEX_LAN            0: rooms on the local network off (neither answered nor"},
    {kAll, "                        asked)"},
    {kAll, "  TALVEX_LAN_PORT       UDP port of rooms on the local network (default 23515)"},
    {kAll, ""},
    {kAll, "Files (see Folders below for where they are):"},
    {kAll, "  launcher.cfg          settings (nick, exe, mapsdir, irc_nick); read at start,"},
    {kAll, "                        written at exit"},
    {HELP_LINUX, "  font.ttf              font used instead of the system's monospace font"},
    {HELP_WINDOWS, "  font.ttf              font used instead of Consolas, Lucida Console or"},
    {HELP_WINDOWS, "                        Courier New (the zip ships one beside the program)"},
    {kAll, "  startup.mp3           played at start"},
    {kAll, "  notify.mp3            played for chat lines"},
    {kAll, "  alert.mp3             played for alerts"},
    {kAll, "Other files:"},
    {kAll, "  netlist.txt           written into the game's folder before each launch"},
    {kAll, "  DUKE3D.GRP            the game's data, looked for in the game's folder before"},
    {kAll, "                        each launch"},
    {kAll, "  maps folder           received map files are stored there"},
    {kAll, ""},
    {kAll, "Folders:"},
    {kAll, "  portable   when the working folder holds launcher.cfg or portable.txt stands"},
    {kAll, "             beside the executable: every file above is in the working folder"},
    {HELP_LINUX, "  installed  otherwise: settings in $XDG_CONFIG_HOME/talvex-launcher, received"},
    {HELP_LINUX, "             maps in $XDG_DATA_HOME/talvex-launcher/maps, sounds and font.ttf"},
    {HELP_LINUX, "             from there or from <prefix>/share/talvex-launcher; nothing is"},
    {HELP_LINUX, "             written to the working folder"},
    {HELP_WINDOWS, "  installed  otherwise: settings in %APPDATA%\\Talvex Launcher, received maps"},
    {HELP_WINDOWS, "             in %LOCALAPPDATA%\\Talvex Launcher\\maps, sounds and font.ttf from"},
    {HELP_WINDOWS, "             there or from the executable's folder; nothing is written to the"},
    {HELP_WINDOWS, "             working folder"},
};

#ifdef _WIN32
// Fixed when compiling and used just for printing. The table itself holds the rows of both systems
// in either build.
const HelpSystem kThisSystem = HELP_WINDOWS;
#else
// A target that does not define _WIN32 ends up here, so a build for another Unix-like system
// prints the Linux rows too.
const HelpSystem kThisSystem = HELP_LINUX;
#endif
}  // namespace

// Takes the system as an argument instead of reading kThisSystem, so one build can produce both
// texts. The result depends on nothing but the table and that argument; the folders text is left
// to the caller.
std::string cli_help_text(HelpSystem system) {
  std::string text;
  for (const HelpLine& line : kHelp) {
    // Keeps a row when its mask shares a bit with the system. For HELP_WINDOWS (2), a common row
    // gives 3 & 2 = 2 and stays, while a Linux row gives 1 & 2 = 0 and is skipped.
    if (!(line.systems & system)) continue;
    text += line.text;
    // Added after the last row as well, so whatever is printed next starts on a fresh line.
    text += '\n';
  }
  return text;
}

int cli_info_handle(int argc, char** argv) {
  // argv[0] counts too, so 2 means exactly one argument, and argv[1] is read only when it exists.
  // A -h among the arguments of a host command is therefore not taken for a help request.
  if (argc != 2) return 0;
  // The whole argument must match, including case: "--HELP" or "--help=x" falls through to the
  // final return 0.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    // Printed with fputs because the text is not a format string: the Windows rows contain percent
    // signs, as in %APPDATA%, which printf would try to interpret. fputs adds no line break, and
    // the text already ends with one.
    std::fputs(cli_help_text(kThisSystem).c_str(), stdout);
    // Comes second so that it continues the Folders section, which closes the table.
    std::fputs(app_folders_text().c_str(), stdout);
    // Means "handled", not "failed": app_main answers a nonzero result by ending with exit code 0.
    return 1;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", kVersion);
    return 1;
  }
  return 0;
}
