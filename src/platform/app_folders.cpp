/*
 * Decides once per run whether the launcher works out of the working folder or out of the player's
 * system folders, and answers path questions from that choice. app_folders_gather reads the
 * environment and looks for the two marker files, app_folders_choose turns those facts into
 * folders without asking the system anything, and app_folders keeps the result. The remaining
 * functions read that kept result, so a marker file or variable that changes after the first call
 * has no effect on the run.
 */
#include "platform/app_folders.h"

#include "platform/files.h"
#include "platform/program_place.h"

namespace {

const char kConfigName[] = "launcher.cfg";
const char kMarkerName[] = "portable.txt";
const char kLinuxFolder[] = "talvex-launcher";
const char kWindowsFolder[] = "Talvex Launcher";

std::string joined(bool windows, const std::string& dir, const std::string& name) {
  // An empty folder stays empty through nested joins; adding the name anyway would give "/name", a
  // path at the root.
  if (dir.empty()) return std::string();
  char last = dir.back();
  // A backslash counts as a separator only on Windows; elsewhere it is an ordinary character in a
  // name.
  bool ends = last == '/' || (windows && last == '\\');
  return dir + (ends ? "" : windows ? "\\" : "/") + name;
}

// XDG's base directory rules accept only absolute paths; a relative one counts as
// unset, which also keeps a stray value from writing into the working folder.
std::string xdg_base(const std::string& variable, const std::string& home, const char* fallback) {
  // With variable "data" and home "/home/a", the relative value is passed over and the fallback
  // ".local/share" gives "/home/a/.local/share".
  if (!variable.empty() && variable[0] == '/') return variable;
  if (home.empty() || home[0] != '/') return std::string();
  return joined(false, home, fallback);
}

// <prefix>/share/talvex-launcher for an executable in <prefix>/bin (or any folder of the
// prefix): the installed tree moves as a whole.
std::string linux_share_dir(const std::string& program) {
  // For "/usr/bin" the cut is at 4, which gives "/usr/share/talvex-launcher"; a folder text
  // without a slash has no prefix to work from.
  size_t cut = program.find_last_of('/');
  if (program.empty() || cut == std::string::npos) return std::string();
  return program.substr(0, cut) + "/share/" + kLinuxFolder;
}

#ifdef _WIN32
const bool kWindows = true;
#else
const bool kWindows = false;
#endif

std::string maps_dir_of(const AppFolders& a) { return joined(kWindows, a.data_dir, "maps"); }

}  // namespace

AppFolders app_folders_choose(const FolderFacts& f) {
  AppFolders out;
  // Either marker decides before the system is looked at, and settings_dir and data_dir stay empty
  // in this mode.
  if (f.config_in_working_folder || f.portable_marker) {
    out.portable = true;
    // The working folder comes first, so its copy of a file wins over the one beside the
    // executable.
    out.read_dirs.push_back(std::string());
    if (!f.program_folder.empty()) out.read_dirs.push_back(f.program_folder);
    return out;
  }
  out.portable = false;
  if (f.windows) {
    out.settings_dir = joined(true, f.appdata, kWindowsFolder);
    out.data_dir = joined(true, f.local_appdata, kWindowsFolder);
    // The data folder precedes the installed one, so the player's own copy of a file is found
    // first. An empty folder must not be added, because an empty entry in read_dirs stands for the
    // working folder.
    if (!out.data_dir.empty()) out.read_dirs.push_back(out.data_dir);
    if (!f.program_folder.empty()) out.read_dirs.push_back(f.program_folder);
    return out;
  }
  out.settings_dir = joined(false, xdg_base(f.xdg_config_home, f.home, ".config"), kLinuxFolder);
  out.data_dir = joined(false, xdg_base(f.xdg_data_home, f.home, ".local/share"), kLinuxFolder);
  if (!out.data_dir.empty()) out.read_dirs.push_back(out.data_dir);
  std::string share = linux_share_dir(f.program_folder);
  if (!share.empty()) out.read_dirs.push_back(share);
  return out;
}

FolderFacts app_folders_gather() {
  FolderFacts f;
  f.windows = kWindows;
  // A bare name is looked up in the current directory, so the first call has to come before any
  // change of directory.
  f.config_in_working_folder = file_exists(kConfigName);
  f.program_folder = program_folder();
  f.portable_marker = file_exists(joined(f.windows, f.program_folder, kMarkerName).c_str());
  env_text("XDG_CONFIG_HOME", &f.xdg_config_home);
  env_text("XDG_DATA_HOME", &f.xdg_data_home);
  env_text("HOME", &f.home);
  env_text("APPDATA", &f.appdata);
  env_text("LOCALAPPDATA", &f.local_appdata);
  return f;
}

const AppFolders& app_folders() {
  // The static is set up on the first call only, and the language makes other threads wait until
  // that is done.
  static const AppFolders chosen = app_folders_choose(app_folders_gather());
  return chosen;
}

std::string app_settings_file() {
  const AppFolders& a = app_folders();
  if (a.portable) return kConfigName;
  return joined(kWindows, a.settings_dir, kConfigName);
}

bool app_make_settings_dir() {
  const AppFolders& a = app_folders();
  return a.portable || (!a.settings_dir.empty() && fs_make_directories(a.settings_dir, true));
}

bool app_make_data_dir() {
  const AppFolders& a = app_folders();
  return a.portable || (!a.data_dir.empty() && fs_make_directories(a.data_dir, false));
}

std::string app_received_maps_dir() {
  const AppFolders& a = app_folders();
  if (a.portable || a.data_dir.empty()) return std::string();
  std::string maps = maps_dir_of(a);
  return fs_make_directories(maps, false) ? maps : std::string();
}

std::vector<std::string> app_read_paths(const char* name) {
  std::vector<std::string> paths;
  for (const std::string& dir : app_folders().read_dirs) {
    // joined gives nothing for an empty folder, so the working folder's entry needs the bare name
    // here.
    paths.push_back(dir.empty() ? std::string(name) : joined(kWindows, dir, name));
  }
  return paths;
}

std::string app_find_file(const char* name) {
  for (const std::string& path : app_read_paths(name)) {
    if (file_exists(path.c_str())) return path;
  }
  return std::string();
}

std::string app_folders_text() {
  const AppFolders& a = app_folders();
  if (a.portable) {
    return "This run is portable: settings, received maps and the optional files are in the\n"
           "working folder.\n";
  }
  // maps_dir_of is empty whenever data_dir is, so a missing data folder shows as "(none)" on the
  // maps line as well.
  auto shown = [](const std::string& dir) { return dir.empty() ? std::string("(none)") : dir; };
  std::string text = "This run is installed:\n  settings       " + shown(a.settings_dir) +
                     "\n  received maps  " + shown(maps_dir_of(a)) + "\n  read-only files";
  for (const std::string& dir : a.read_dirs) text += " " + dir;
  return text + "\n";
}
