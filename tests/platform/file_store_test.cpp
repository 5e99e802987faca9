// Giving a finished file its name without ever replacing one: on the system's own folders,
// through the last-resort step alone, and on exFAT, which has neither hard links nor an
// atomic no-replace rename.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/file_store.h"
#include "platform/posix/file_store_steps.h"
#include "support/exfat_stick.h"

namespace {
namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Store = bool (*)(const char*, const char*);

// Each way stores into a free name, and refuses a taken one leaving both files as they were.
void expect_never_replaces(const fs::path& dir, Store store, const char* how) {
  const fs::path from = dir / "incoming.part", to = dir / "E1L1.MAP";
  write(from, std::string(100000, 'n'));
  ASSERT_TRUE(store(from.c_str(), to.c_str())) << how;
  EXPECT_FALSE(fs::exists(from)) << how;
  EXPECT_EQ(read(to), std::string(100000, 'n')) << how;
  write(from, "newer");
  EXPECT_FALSE(store(from.c_str(), to.c_str())) << how;
  EXPECT_EQ(read(to), std::string(100000, 'n')) << how;
  EXPECT_EQ(read(from), "newer") << how;
  fs::remove(from);
  fs::remove(to);
}

struct Scratch {
  fs::path dir;
  Scratch() {
    char templ[] = "/tmp/talvex-store-XXXXXX";
    dir = mkdtemp(templ);
  }
  ~Scratch() { fs::remove_all(dir); }
};
}  // namespace

TEST(FileStore, NoWayOfStoringReplacesAFile) {
  Scratch s;
  expect_never_replaces(s.dir, fs_rename_no_replace, "rename");
  expect_never_replaces(s.dir, fs_store_by_copy, "copy");
}

// On exFAT (as a USB stick is formatted) a received file still gets its name, and a taken
// name is still refused.
TEST(FileStore, StoresOnExfat) {
  ExfatStick stick;
  if (!stick.ok()) GTEST_SKIP() << stick.why();
  fs::path dir = stick.dir();
  write(dir / "a", "a");
  EXPECT_NE(link((dir / "a").c_str(), (dir / "b").c_str()), 0) << "this exFAT has hard links";
  expect_never_replaces(dir, fs_rename_no_replace, "rename on exFAT");
}
