/*
 * Starts the game as a child process and polls for its end. Windows receives the composed command
 * line whole; elsewhere command_line_split turns it into an argument array, and a Windows
 * executable is run through Wine. Failures are reported to the chat log and status line before
 * false is returned. The pid from a successful start is what game_process_ended expects.
 */
#include "launch/game_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "launch/launch_ops.h"
#include "platform/error_text.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

#ifndef _WIN32
// A file as seen from the launcher's directory, so the child still finds it after it has
// changed into its own working directory.
std::string absolute_path(const char* path) {
  char full[4096];
  // A path that cannot be resolved is used as given.
  return path_absolute(path, full, sizeof full) ? std::string(full) : std::string(path);
}

bool is_windows_program(const char* exe) {
  unsigned char head[2];
  // Windows executables begin with the bytes "MZ"; a file that yields fewer than two bytes counts
  // as native.
  return file_read_prefix(exe, head, 2) == 2 && head[0] == 'M' && head[1] == 'Z';
}

bool find_wine(char* out, size_t size) {
  // An empty TALVEX_WINE counts as unset.
  const char* setting = std::getenv("TALVEX_WINE");
  return find_program(setting && *setting ? setting : "wine", out, size) == 1;
}
#endif

void report_spawn_failure(const char* program, int err) {
  char reason[256];
  error_text(err, reason, sizeof reason);
  chat_log_add("!! could not start %s: %s (error %d) !!", program, reason, err);
  status_set("LAUNCH FAILED: %s", reason);
}

}  // namespace

#ifdef _WIN32
// Windows programs take their command line as one string and split it themselves, so it
// goes to the game exactly as it was composed.
bool game_process_start(const char* command_line, const char* workdir, int* pid) {
  int err = process_spawn_line(g_settings.exe_path, command_line, workdir, pid);
  if (err != 0) {
    report_spawn_failure(g_settings.exe_path, err);
    return false;
  }
  return true;
}
#else
bool game_process_start(const char* command_line, const char* workdir, int* pid) {
  std::vector<std::string> args = command_line_split(command_line);
  std::string program = absolute_path(g_settings.exe_path);
  // Guarantees the program-name entry that the Wine branch overwrites.
  if (args.empty()) args.push_back(g_settings.exe_path);
  if (is_windows_program(g_settings.exe_path)) {
    char runner[4096];
    if (!find_wine(runner, sizeof runner)) {
      chat_log_add("!! %s is a Windows program and wine was not found (install wine or set "
                   "TALVEX_WINE) !!",
                   g_settings.exe_path);
      status_set("WINE NOT FOUND.");
      return false;
    }
    // The game's path must be stored before program is reused for the runner. So {game.exe, -net,
    // netlist.txt} becomes {/usr/bin/wine, /games/game.exe, -net, netlist.txt}.
    args[0] = program;
    program = absolute_path(runner);
    args.insert(args.begin(), program);
  }
  std::vector<const char*> argv;
  // These pointers borrow from the strings in args, which must stay unchanged until the spawn; the
  // null marks the end.
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  int err = process_spawn(program.c_str(), argv.data(), workdir, pid);
  if (err != 0) {
    report_spawn_failure(program.c_str(), err);
    return false;
  }
  return true;
}
#endif

// Any poll result other than 1 counts as not ended.
bool game_process_ended(int pid, int* code) { return process_poll(pid, code) == 1; }
