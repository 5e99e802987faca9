#pragma once
#include <string>
#include <vector>

// Where the launcher keeps its files. Portable (a launcher.cfg in the working folder, or a
// portable.txt beside the executable): everything in the working folder, as it always was.
// Installed: settings and received data in the player's own folders of the system, the
// read-only files (sounds, font, examples) from the installed share folder or, on
// Windows, the executable's folder; nothing is written to the working folder.

// What the choice depends on, gathered once at start (app_folders_gather).
struct FolderFacts {
  bool windows = false;
  bool config_in_working_folder = false;  // launcher.cfg in the working folder
  bool portable_marker = false;           // portable.txt beside the executable
  std::string program_folder;             // the executable's folder; empty when unknown
  std::string xdg_config_home;            // the environment, empty when unset
  std::string xdg_data_home;
  std::string home;
  std::string appdata;
  std::string local_appdata;
};

struct AppFolders {
  bool portable = true;
  // Empty means the working folder when portable; when installed, that the system gave
  // no folder for it (no HOME): then nothing is kept.
  std::string settings_dir;
  std::string data_dir;
  // Searched in order for read-only files; an empty entry is the working folder.
  std::vector<std::string> read_dirs;
};

// The pure rule.
AppFolders app_folders_choose(const FolderFacts& facts);

// This process's facts and the choice made from them, worked out on the first call.
FolderFacts app_folders_gather();
const AppFolders& app_folders();

// launcher.cfg's path ("launcher.cfg" when portable); empty when installed without a
// settings folder.
std::string app_settings_file();

// Makes the settings folder (owner only) or the data folder with its parents; true when
// it exists afterwards. The portable working folder always exists.
bool app_make_settings_dir();
bool app_make_data_dir();

// Where received maps go when no maps folder is set and the game's path names no folder:
// empty (the working folder) when portable, a maps folder in the data folder when
// installed. Made with its parents on the way; empty when it cannot be made.
std::string app_received_maps_dir();

// The file of that name in each read folder, in their order, whether it exists or not
// ("name" itself for the working folder).
std::vector<std::string> app_read_paths(const char* name);

// The first of those that exists; empty when none does.
std::string app_find_file(const char* name);

// A sentence for --help: the mode and the folders this run uses.
std::string app_folders_text();
