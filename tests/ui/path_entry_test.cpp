// Which files the window's path entry offers for a request's filter.
#include <gtest/gtest.h>

#include "ui/path_entry.h"

TEST(PathEntryOffers, ByExtensionInAnyCaseUnlessAllFiles) {
  struct Case {
    const char* name;
    const char* pattern;
    int all;
    bool offered;
  };
  const Case cases[] = {
      {"arena.map", "*.map", 0, true},  {"ARENA.MAP", "*.map", 0, true},
      {"arena.map.txt", "*.map", 0, false}, {".map", "*.map", 0, false},
      {"notes.txt", "*.map", 0, false}, {"notes.txt", "*.map", 1, true},
      {"duke3d", "*.exe", 1, true},     {"duke3d", nullptr, 0, true},
      {"duke3d", "", 0, true},          {"args.JSON", "*.json", 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_entry_offers(c.name, c.pattern, c.all), c.offered)
        << c.name << " " << (c.pattern ? c.pattern : "(none)") << " " << c.all;
  }
}
