// Paths are UTF-8 inside the program; the file calls must reach folders whose names hold
// letters outside any one code page (on Windows they go to the system as UTF-16).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lobby/fingerprint.h"
#include "platform/dir_list.h"
#include "platform/file_replace.h"
#include "platform/file_store.h"
#include "platform/files.h"
#include "platform/random.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
struct ScratchFolder {
  fs::path root;
  ScratchFolder() {
    unsigned char r[8];
    // The ASSERT macros return from the function, which gtest does not allow in a constructor, so
    // a failure is recorded with EXPECT_TRUE.
    EXPECT_TRUE(platform_random_bytes(r, sizeof r));
    char name[40];
    // Six of the random bytes become 12 hex digits; with the 12 characters before them and the
    // closing zero the name takes 25 of the 40 bytes.
    std::snprintf(name, sizeof name, "talvex-utf8-%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
    root = fs::temp_directory_path() / name;
    fs::create_directories(root);
  }
  ~ScratchFolder() {
    // With an error_code a file system error is reported there and not thrown; an exception
    // leaving a destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  std::string utf8(const char* relative) const {
    // u8string() gives UTF-8 on every system, where string() would use the code page on Windows.
    // Up to C++17 it returns std::string; in C++20 the type differs and this sum would not
    // compile.
    return root.u8string() + "/" + relative;
  }
};

std::string read_all(const std::string& path) {
  FILE* f = file_open(path.c_str(), "rb");
  // A marker and not an empty string, so that a file that cannot be opened fails the comparison
  // differently from an empty one.
  if (!f) return "<unopened>";
  std::string text;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

TEST(Utf8Paths, FilesInFoldersWithLettersOfAnyScriptAreWrittenListedAndReplaced) {
  ScratchFolder scratch;
  // No legacy code page holds all three names: 1250 has the first two but no Japanese letters, 932
  // has the Japanese but no Ł.
  for (const char* folder : {"José", "Łódź", "ゲーム"}) {
    std::string dir = scratch.utf8(folder);
    ASSERT_TRUE(fs_make_directory(dir.c_str())) << folder;
    EXPECT_TRUE(fs_is_directory(dir.c_str())) << folder;

    std::string cfg = dir + "/launcher.cfg";
    FILE* f = file_open(cfg.c_str(), "wb");
    ASSERT_NE(f, nullptr) << folder;
    std::fputs("old", f);
    std::fclose(f);
    EXPECT_TRUE(file_exists(cfg.c_str())) << folder;
    EXPECT_FALSE(file_exists(dir.c_str())) << "a folder is not a file";

    char temp[1024];
    FILE* t = file_replace_begin(cfg.c_str(), temp, sizeof temp);
    ASSERT_NE(t, nullptr) << folder;
    std::fputs("new", t);
    // The stream goes to the commit still open, together with the temporary name that the begin
    // call wrote.
    ASSERT_EQ(file_replace_commit(t, temp, cfg.c_str()), 0) << folder;
    EXPECT_EQ(read_all(cfg), "new") << folder;

    char part[1024];
    std::string map = dir + "/ÜBER.map";
    FILE* p = fs_create_unique_file(map.c_str(), part, sizeof part);
    ASSERT_NE(p, nullptr) << folder;
    std::fputs("map", p);
    // Closing writes out the buffered text before the file is read below, and Windows may refuse
    // to rename a file that is open.
    std::fclose(p);
    ASSERT_TRUE(fs_rename_no_replace(part, map.c_str())) << folder;

    std::vector<std::string> names;
    ASSERT_TRUE(dir_list_files(dir.c_str(), &names)) << folder;
    // Order and count are checked too: 'l' (0x6C) comes before the first byte of Ü (0xC3), and any
    // further name in the list would fail.
    EXPECT_EQ(names, (std::vector<std::string>{"launcher.cfg", "ÜBER.map"})) << folder;
    unsigned char head[3];
    EXPECT_EQ(file_read_prefix(map.c_str(), head, 3), 3);
    // What the lobby compares between players is read there too ("map" hashed).
    FileFingerprint fp = fingerprint_file(map.c_str());
    EXPECT_EQ(fp.state, FP_HASHED) << folder;
    EXPECT_STREQ(fp.hex, "37745ed7a0f005fb14522c5cc7c1ba3d9e0df579") << folder;
    EXPECT_TRUE(fs_remove_file(map.c_str())) << folder;
    EXPECT_FALSE(file_exists(map.c_str())) << folder;
  }
}

}  // namespace
