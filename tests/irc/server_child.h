#pragma once
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

// An IRC server program run by a test as its own plain child (never as a service), its
// output going to a log file.

// The program's path in the usual system folders; empty when it is not installed.
std::string find_server_program(const std::string& name);

// Starts args (program first) with standard output and error written to log. With a
// folder given, the child works there, so whatever it leaves in its working folder (a core
// file, say) goes away with that folder.
bool spawn_server_child(std::vector<std::string> args, const std::string& log, pid_t* pid,
                        const std::string& folder = "");

// sig (SIGTERM by default), then SIGKILL if it has not ended after 2 s; *pid becomes -1.
void end_server_child(pid_t* pid, int sig = SIGTERM);

// Removes a server's temporary folder and everything in it; *folder becomes empty.
void remove_server_folder(std::string* folder);
