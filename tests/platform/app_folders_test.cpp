// The rule that picks the launcher's folders: portable or installed, and where each kind
// of file goes on each system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app_folders.h"

namespace {
FolderFacts linux_facts() {
  FolderFacts f;
  f.program_folder = "/usr/bin";
  f.home = "/home/ann";
  return f;
}

FolderFacts windows_facts() {
  FolderFacts f;
  f.windows = true;
  f.program_folder = "C:\\Users\\Ann\\AppData\\Local\\Programs\\Talvex Launcher";
  f.appdata = "C:\\Users\\Ann\\AppData\\Roaming";
  f.local_appdata = "C:\\Users\\Ann\\AppData\\Local";
  return f;
}
}  // namespace

TEST(AppFolders, ChoiceOnEachSystem) {
  struct Case {
    const char* what;
    FolderFacts facts;
    bool portable;
    const char* settings;
    const char* data;
    std::vector<std::string> read;
  };
  std::vector<Case> cases;
  {
    FolderFacts f = linux_facts();
    cases.push_back({"Linux, no XDG variables", f, false, "/home/ann/.config/talvex-launcher",
                     "/home/ann/.local/share/talvex-launcher",
                     {"/home/ann/.local/share/talvex-launcher", "/usr/share/talvex-launcher"}});
    f.xdg_config_home = "/srv/cfg";
    f.xdg_data_home = "/srv/data/";
    f.program_folder = "/opt/talvex/bin";
    cases.push_back({"Linux, XDG variables and another prefix", f, false,
                     "/srv/cfg/talvex-launcher", "/srv/data/talvex-launcher",
                     {"/srv/data/talvex-launcher", "/opt/talvex/share/talvex-launcher"}});
    f.xdg_config_home = "relative/cfg";
    f.xdg_data_home = "";
    cases.push_back({"Linux, relative or empty XDG variables count as unset", f, false,
                     "/home/ann/.config/talvex-launcher", "/home/ann/.local/share/talvex-launcher",
                     {"/home/ann/.local/share/talvex-launcher", "/opt/talvex/share/talvex-launcher"}});
    f.home = "";
    cases.push_back({"Linux, no home: nothing is kept, never the working folder", f, false, "", "",
                     {"/opt/talvex/share/talvex-launcher"}});
    f = linux_facts();
    f.config_in_working_folder = true;
    cases.push_back({"Linux, launcher.cfg in the working folder", f, true, "", "", {"", "/usr/bin"}});
    f = linux_facts();
    f.portable_marker = true;
    f.program_folder = "/src/talvex/build";
    cases.push_back({"Linux, portable.txt beside the program", f, true, "", "",
                     {"", "/src/talvex/build"}});
  }
  {
    FolderFacts f = windows_facts();
    cases.push_back({"Windows installed", f, false, "C:\\Users\\Ann\\AppData\\Roaming\\Talvex Launcher",
                     "C:\\Users\\Ann\\AppData\\Local\\Talvex Launcher",
                     {"C:\\Users\\Ann\\AppData\\Local\\Talvex Launcher", f.program_folder}});
    f.home = "/home/ann";  // a HOME set on Windows changes nothing
    f.xdg_config_home = "/x";
    cases.push_back({"Windows ignores XDG", f, false, "C:\\Users\\Ann\\AppData\\Roaming\\Talvex Launcher",
                     "C:\\Users\\Ann\\AppData\\Local\\Talvex Launcher",
                     {"C:\\Users\\Ann\\AppData\\Local\\Talvex Launcher", f.program_folder}});
    f = windows_facts();
    f.portable_marker = true;
    cases.push_back({"Windows zip (portable.txt)", f, true, "", "", {"", f.program_folder}});
  }
  for (const Case& c : cases) {
    AppFolders a = app_folders_choose(c.facts);
    EXPECT_EQ(a.portable, c.portable) << c.what;
    EXPECT_EQ(a.settings_dir, c.settings) << c.what;
    EXPECT_EQ(a.data_dir, c.data) << c.what;
    EXPECT_EQ(a.read_dirs, c.read) << c.what;
  }
}
