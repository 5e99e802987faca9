#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Starts the match on this machine: peer list, checks, command line, game process.
void launch_game();
// Called every frame: reports once, with its exit code, that the game has ended.
void watch_game_exit();

// Writes netlist.txt into the game's folder from the player table. Returns true and the
// file's path, or false after reporting why the launch must stop.
bool write_peer_list(char* out_path, size_t out_size);

bool is_produke_exe();
bool args_has_word(const char* text, const char* word);

// The game's working directory: exe_path up to its last backslash (else its last slash);
// empty when the path has neither or nothing stands before it.
void game_workdir(const char* exe_path, char* out, size_t size);

// The folder the game reads DUKE3D.GRP from: its own, else the launcher's current one.
void game_grp_folder(char* out, size_t size);

// Before a player marks ready: true when his executable and DUKE3D.GRP are there;
// otherwise logs which is missing and what to do (from where he is), and returns false.
enum ReadyFrom { READY_FROM_LOBBY, READY_FROM_CONSOLE };
bool game_files_allow_ready(ReadyFrom from);

// Finds the selected map for the command line. Returns true and the path, or false after
// reporting that no player copy was found.
bool launch_find_map(const char* workdir, char* out, size_t size);

// Builds the game's command line (steps after the map search) into out (24576 bytes).
// map_found is the path of the map file, empty when no map is selected.
void launch_build_command_line(const char* map_found, char* out, size_t size);

// Splits a command line into arguments the way Windows programs read theirs.
std::vector<std::string> command_line_split(const char* line);
