#pragma once
#include <string>
#include <vector>

#include "support/launcher_process.h"
#include "support/netns_lan.h"

// The "ROOM ..." lines of a `rooms` output, sorted.
std::vector<std::string> room_lines(const std::string& out);

// Starts "rooms 1" with the LAN on in p through start (the Linux or the Windows launcher)
// behind wrapper, waits up to ceiling_ms for it to end and returns its standard output;
// *exit_status as LauncherProcess::stop gives it.
using RoomsStart = bool (*)(LauncherProcess* p, const std::vector<std::string>& args,
                            const std::vector<std::string>& env, const std::vector<std::string>& wrapper);
std::string ask_rooms(LauncherProcess* p, RoomsStart start, const std::vector<std::string>& wrapper,
                      int ceiling_ms, int* exit_status);

// The Linux launcher's "rooms 1" on host i of the lan: a room hosted before it started is
// listed within that second.
std::string rooms_on(const NetnsLan& lan, int i, int* exit_status);

// Sends one query to the LAN port of address (IPv4 or IPv6 text) from a fresh UDP socket
// of this thread's namespace and returns the answers heard within wait_ms.
std::vector<std::string> ask_unicast(const char* address, int wait_ms);
