// Every schema shipped in examples/ loads with no complaint from the reader.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args/args_state.h"
#include "schema_test_support.h"

TEST(ExampleSchemas, EveryFileLoadsCleanly) {
  const std::string dir = std::string(TALVEX_SOURCE_DIR) + "/examples";
  std::vector<std::string> files;
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // Everything but the two dot entries is taken, whatever its extension, so a file added to the
    // folder that is not a schema makes this test fail.
    if (name != "." && name != "..") files.push_back(name);
  }
  closedir(d);
  // Keeps the loop below from passing on an empty or nearly empty listing.
  ASSERT_GE(files.size(), 2u);
  for (const std::string& name : files) {
    reset_schema_state();
    EXPECT_EQ(schema_load((dir + "/" + name).c_str()), 1) << name;
    // Built from the count after the load, so the status must agree with what was really kept.
    std::string expected = "JSON: loaded " + std::to_string(g_args_schema.count) + " args from schema";
    EXPECT_EQ(std::string(g_status_line), expected) << name;
    EXPECT_GT(g_args_schema.count, 0) << name;
  }
  reset_schema_state();
}

TEST(ExampleSchemas, TeamPortShowsRulesBitsAndPersonalEntries) {
  reset_schema_state();
  const std::string path = std::string(TALVEX_SOURCE_DIR) + "/examples/team_port_args.json";
  ASSERT_EQ(schema_load(path.c_str()), 1);
  int personal = 0;
  const ArgEntry* rules = nullptr;
  for (int i = 0; i < g_args_schema.count; ++i) {
    const ArgEntry& e = g_args_schema.entries[i];
    personal += args_entry_is_personal(&e) ? 1 : 0;
    // Finds the entry by its shape instead of its index; with several matches the last one wins.
    if (e.bitfield && e.is_text && e.option_count >= 6) rules = &e;
  }
  EXPECT_GE(personal, 3);
  ASSERT_NE(rules, nullptr);
  EXPECT_STREQ(rules->value, "3");
  char out[256];
  compose_args(out, sizeof out, 0);
  // The bitfield value 3 is written as one number, not as separate bits.
  EXPECT_STREQ(out, "-c4 -v1 -l1 -rules 3 -m");
  reset_schema_state();
}
