// The open-file dialog service with stand-in dialog programs: argument lists, the answer
// read from a child that is polled and never waited for, and closing a dialog still open.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_dialog.h"
#include "support/launcher_process.h"

namespace {
std::vector<std::string> args_of(const DialogArgv& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.argc; i++) out.push_back(a.argv[i]);
  EXPECT_EQ(a.argv[a.argc], nullptr);
  return out;
}

class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = make_temp_dir("dialog"); }
  void TearDown() override {
    file_dialog_close();
    unsetenv("TALVEX_DIALOG");
    std::filesystem::remove_all(dir_);
  }
  std::string script(const std::string& name, const std::string& body) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
  }
  // Polls like the frame loop until the dialog ends (hang guard only).
  static bool wait_answer(FileDialogPurpose* purpose, std::string* path) {
    char buf[1024];
    for (int i = 0; i < 2000; i++) {
      if (file_dialog_poll(purpose, buf, sizeof buf)) {
        *path = buf;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string dir_;
};
}  // namespace

TEST(FileDialogArgs, ZenityAndKdialogForms) {
  DialogArgv a;
  FileDialogRequest map = {DIALOG_MAP_FILE, "Select a .map file to play", "Duke3D map files (*.map)",
                           "*.map", 0};
  map.initial_path = "/m/e1l1.map";
  map.all_files_filter = 1;
  dialog_argv_zenity("/usr/bin/zenity", map, &a);
  EXPECT_EQ(args_of(a), (std::vector<std::string>{
                            "/usr/bin/zenity", "--file-selection",
                            "--title=Select a .map file to play", "--filename=/m/e1l1.map",
                            "--file-filter=Duke3D map files (*.map) | *.map",
                            "--file-filter=All files | *"}));
  dialog_argv_kdialog("/usr/bin/kdialog", map, &a);
  EXPECT_EQ(args_of(a), (std::vector<std::string>{
                            "/usr/bin/kdialog", "--getopenfilename", "/m/e1l1.map",
                            "*.map|Duke3D map files (*.map)\n*|All files", "--title",
                            "Select a .map file to play"}));
  // The maps folder: the system's folder picker, opened inside the folder.
  FileDialogRequest folder = {DIALOG_MAPS_FOLDER, "Choose your maps folder", nullptr, nullptr, 1};
  folder.initial_path = "/m/maps";
  dialog_argv_zenity("zenity", folder, &a);
  EXPECT_EQ(args_of(a), (std::vector<std::string>{"zenity", "--file-selection", "--directory",
                                                  "--title=Choose your maps folder",
                                                  "--filename=/m/maps/"}));
  dialog_argv_kdialog("kdialog", folder, &a);
  EXPECT_EQ(args_of(a), (std::vector<std::string>{"kdialog", "--getexistingdirectory", "/m/maps",
                                                  "--title", "Choose your maps folder"}));
  // A title with shell characters stays one argument, untouched.
  FileDialogRequest odd = {DIALOG_EXECUTABLE, "a'b; rm -rf $HOME", nullptr, nullptr, 0};
  dialog_argv_zenity("z", odd, &a);
  EXPECT_EQ(args_of(a), (std::vector<std::string>{"z", "--file-selection",
                                                  "--title=a'b; rm -rf $HOME"}));
}

TEST_F(FileDialog, AnswerArrivesWithoutWaitingAndCancelIsEmpty) {
  // The stand-in sleeps before answering: the service reports "still open" meanwhile.
  setenv("TALVEX_DIALOG", script("pick", "sleep 0.3\necho \"/maps/my map.map\"\n").c_str(), 1);
  FileDialogRequest r = {DIALOG_MAP_FILE, "t", "Maps", "*.map", 0};
  ASSERT_EQ(file_dialog_start(r), DIALOG_STARTED);
  EXPECT_EQ(file_dialog_open(), 1);
  EXPECT_EQ(file_dialog_start(r), DIALOG_START_FAILED);  // one at a time
  FileDialogPurpose purpose = DIALOG_NONE;
  char buf[64];
  EXPECT_EQ(file_dialog_poll(&purpose, buf, sizeof buf), 0);
  std::string path;
  ASSERT_TRUE(wait_answer(&purpose, &path));
  EXPECT_EQ(purpose, DIALOG_MAP_FILE);
  EXPECT_EQ(path, "/maps/my map.map");
  EXPECT_EQ(file_dialog_open(), 0);

  setenv("TALVEX_DIALOG", script("cancel", "exit 1\n").c_str(), 1);
  ASSERT_EQ(file_dialog_start(r), DIALOG_STARTED);
  ASSERT_TRUE(wait_answer(&purpose, &path));
  EXPECT_EQ(path, "");
}

TEST_F(FileDialog, ClosingEndsTheDialogAndMissingProgramIsReported) {
  std::string pid_file = dir_ + "/pid";
  setenv("TALVEX_DIALOG", script("slow", "echo $$ > " + pid_file + "\nexec sleep 30\n").c_str(), 1);
  FileDialogRequest r = {DIALOG_SCHEMA, "t", nullptr, nullptr, 0};
  ASSERT_EQ(file_dialog_start(r), DIALOG_STARTED);
  for (int i = 0; i < 500 && read_file(pid_file).empty(); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int pid = std::atoi(read_file(pid_file).c_str());
  ASSERT_GT(pid, 0);
  file_dialog_close();
  EXPECT_EQ(file_dialog_open(), 0);
  EXPECT_NE(kill(pid, 0), 0);  // reaped, gone

  setenv("TALVEX_DIALOG", (dir_ + "/no-such-program").c_str(), 1);
  EXPECT_EQ(file_dialog_start(r), DIALOG_NO_PROGRAM);
  setenv("TALVEX_DIALOG", "", 1);
  EXPECT_EQ(file_dialog_start(r), DIALOG_NO_PROGRAM);
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  unsetenv("TALVEX_DIALOG");
  setenv("PATH", dir_.c_str(), 1);  // neither zenity nor kdialog here
  EXPECT_EQ(file_dialog_start(r), DIALOG_NO_PROGRAM);
  setenv("PATH", old_path.c_str(), 1);
}
