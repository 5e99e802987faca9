// Which files the window's path entry offers for a request's filter.
#include <gtest/gtest.h>

#include "ui/path_entry.h"

// An extension pattern only matches at the end of a name and needs something in front of it:
// "arena.map.txt" and a bare ".map" are both refused.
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
  // Setting all to 1, or giving a null or empty pattern, lifts the filter, so even "duke3d" with
  // no extension is offered.
  for (const Case& c : cases) {
    EXPECT_EQ(path_entry_offers(c.name, c.pattern, c.all), c.offered)
        << c.name << " " << (c.pattern ? c.pattern : "(none)") << " " << c.all;
  }
}

TEST(PathEntryPaths, HomeExpansionAndParentFolder) {
  struct Expand {
    const char* typed;
    const char* home;
    const char* out;
  } expands[] = {
      {"~", "/home/ann", "/home/ann"},
      {"~/game/duke3d", "/home/ann", "/home/ann/game/duke3d"},
      {"~\\game", "C:\\Users\\Ann", "C:\\Users\\Ann\\game"},
      {"~bob/game", "/home/ann", "~bob/game"},  // another player's home is not ours to guess
      {"/opt/~/x", "/home/ann", "/opt/~/x"},
      {"~/x", "", "~/x"},  // no home known
  };
  // Paths that need no expansion must also return true and come out unchanged, as "~bob/game"
  // does.
  for (const Expand& e : expands) {
    char out[64];
    ASSERT_TRUE(path_expand_home(e.typed, e.home, out, sizeof out)) << e.typed;
    EXPECT_STREQ(out, e.out) << e.typed;
  }
  char small[8];
  // The expanded path needs 22 bytes with its terminator, so 8 bytes must give false instead of a
  // shortened path.
  EXPECT_FALSE(path_expand_home("~/game/duke3d", "/home/ann", small, sizeof small));

  struct Parent {
    const char* folder;
    const char* parent;  // null: none
  } parents[] = {
      {"/home/ann/maps", "/home/ann"}, {"/home/ann/maps/", "/home/ann"}, {"/games", "/"},
      {"/", nullptr},                  {"C:\\Games\\maps", "C:\\Games"}, {"C:\\Games", "C:\\"},
      {"C:\\", nullptr},               {"maps", nullptr},
  };
  // A trailing slash does not count as a level, and a root keeps its separator: "C:\Games" leads
  // to "C:\", which itself has no parent.
  for (const Parent& p : parents) {
    char out[64] = "";
    EXPECT_EQ(path_parent(p.folder, out, sizeof out), p.parent != nullptr) << p.folder;
    if (p.parent) {
      EXPECT_STREQ(out, p.parent) << p.folder;
    }
  }
}
