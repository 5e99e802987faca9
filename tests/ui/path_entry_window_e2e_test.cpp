// Every file choice without a file-dialog program: with none on PATH, BROWSE on the host
// form and the lobby's MAP button open the window's own path entry, which opens folders
// and reads "~" as home. Observed from outside: the map a console peer is offered, and the
// executable and maps folder the launcher writes at exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/launcher_process.h"
#include "support/match_lan.h"
#include "support/x_window.h"

namespace {
const int kMenuHostX = 450, kMenuHostY = 250;
const int kHostLobbyPortX = 150, kHostLobbyPortY = 257;
const int kHostGamePortX = 360, kHostGamePortY = 257;
const int kExeBrowseX = 795, kExeBrowseY = 335;
const int kMapsBrowseX = 795, kMapsBrowseY = 387;
const int kStartHostingX = 190, kStartHostingY = 573;
const int kMapX = 414, kMapY = 568;
// The entry's field and its first two rows: ".." (the folder above), then the maps
// folder's first file.
const int kEntryFieldX = 450, kEntryFieldY = 185;
const int kUpChoiceX = 300, kUpChoiceY = 248;
const int kFirstFileX = 300, kFirstFileY = 270;

TEST(E2ePathEntryWindow, MapAndExecutableChosenWithoutADialogProgram) {
  std::string missing = x_tools_missing();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  XSession x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";

  LauncherProcess host;
  std::string game = install_test_game(host);
  std::string other_game = host.dir() + "/game/duke3d_other";
  std::ofstream(other_game) << "#!/bin/sh\n";
  std::string maps = host.dir() + "/maps";
  std::filesystem::create_directories(maps);
  for (const char* name : {"arena.map", "b.map", "c.map"}) std::ofstream(maps + "/" + name) << "MAP";
  std::ofstream(host.dir() + "/launcher.cfg")
      << "nick=Hal\nexe=" << game << "\nmapsdir=" << maps << "\n";
  std::string empty_path = host.dir() + "/no-programs";
  std::filesystem::create_directories(empty_path);
  std::vector<std::string> env = x.env();
  env.push_back("PATH=" + empty_path);  // no zenity, no kdialog
  if (getenv("TALVEX_DIALOG")) env.push_back("TALVEX_DIALOG=");
  ASSERT_TRUE(host.start({}, env));
  LauncherWindow w(x, host);
  ASSERT_TRUE(w.find()) << host.stderr_text();

  // BROWSE: Escape leaves the executable as it was, Return takes the typed path.
  w.click(kMenuHostX, kMenuHostY);
  w.click(kExeBrowseX, kExeBrowseY);
  w.replace_text(kEntryFieldX, kEntryFieldY, host.dir() + "/nothing");
  w.key("Escape");
  w.click(kExeBrowseX, kExeBrowseY);
  w.replace_text(kEntryFieldX, kEntryFieldY, other_game);
  w.key("Return");

  int port = free_tcp_port();
  w.replace_text(kHostLobbyPortX, kHostLobbyPortY, std::to_string(port));
  w.replace_text(kHostGamePortX, kHostGamePortY, std::to_string(free_tcp_port()));
  w.click(kStartHostingX, kStartHostingY);
  ASSERT_TRUE(host.wait_log("*** HOSTING ON :" + std::to_string(port), 10000)) << host.log();
  LauncherProcess peer;
  ASSERT_TRUE(peer.start({"join", "127.0.0.1:" + std::to_string(port), "duke3d", "-name", "Ann"}));
  ASSERT_TRUE(host.wait_log("*** Ann JOINED", 10000)) << host.log() << peer.log();

  // MAP: the maps folder's first file clicked, then Return; a typed path cancelled with
  // Escape is never offered; a typed one taken with Return is.
  w.click(kMapX, kMapY);
  w.click(kFirstFileX, kFirstFileY);
  w.key("Return");
  EXPECT_TRUE(peer.wait_log("-- HOST SELECTED MAP: arena.map --", 10000)) << host.log();
  w.click(kMapX, kMapY);
  w.replace_text(kEntryFieldX, kEntryFieldY, maps + "/c.map");
  w.key("Escape");
  w.click(kMapX, kMapY);
  w.replace_text(kEntryFieldX, kEntryFieldY, maps + "/b.map");
  w.key("Return");
  EXPECT_TRUE(peer.wait_log("-- HOST SELECTED MAP: b.map --", 10000)) << host.log();
  EXPECT_EQ(peer.count_log("c.map"), 0) << peer.log();

  EXPECT_EQ(host.stop(15, 10000), 0);
  std::string cfg = read_file(host.dir() + "/launcher.cfg");
  EXPECT_NE(cfg.find("exe=" + other_game + "\n"), std::string::npos) << cfg;
  peer.type("quit\n");
  peer.stop(0, 10000);
}

// The maps folder is a folder choice, empty or not: ".." leads up and Return takes the
// folder shown; "~" is the home folder; a typed folder is opened when a file is wanted.
TEST(E2ePathEntryWindow, FoldersAreOpenedAndChosenAndTildeIsHome) {
  std::string missing = x_tools_missing();
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
  XSession x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";

  LauncherProcess host;
  std::string game = install_test_game(host);
  std::string other_game = host.dir() + "/game/duke3d_other";
  std::ofstream(other_game) << "#!/bin/sh\n";
  std::string maps = host.dir() + "/maps";
  std::filesystem::create_directories(maps);
  std::filesystem::create_directories(host.dir() + "/empty-maps");
  std::ofstream(host.dir() + "/launcher.cfg")
      << "nick=Hal\nexe=" << game << "\nmapsdir=" << maps << "\n";
  std::string empty_path = host.dir() + "/no-programs";
  std::filesystem::create_directories(empty_path);
  std::vector<std::string> env = x.env();
  env.push_back("PATH=" + empty_path);  // no zenity, no kdialog
  env.push_back("HOME=" + host.dir());
  if (getenv("TALVEX_DIALOG")) env.push_back("TALVEX_DIALOG=");
  ASSERT_TRUE(host.start({}, env));
  LauncherWindow w(x, host);
  ASSERT_TRUE(w.find()) << host.stderr_text();

  w.click(kMenuHostX, kMenuHostY);
  w.click(kMapsBrowseX, kMapsBrowseY);
  w.click(kUpChoiceX, kUpChoiceY);  // from the maps folder up to its parent
  w.key("Return");
  w.click(kExeBrowseX, kExeBrowseY);
  w.replace_text(kEntryFieldX, kEntryFieldY, "~/game");
  w.key("Return");  // a folder: opened, its path in the field
  w.type("duke3d_other");
  w.key("Return");
  EXPECT_EQ(host.stop(15, 10000), 0);
  std::string cfg = read_file(host.dir() + "/launcher.cfg");
  EXPECT_NE(cfg.find("exe=" + other_game + "\n"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("mapsdir=" + host.dir() + "\n"), std::string::npos) << cfg;

  // An empty folder typed with "~".
  ASSERT_TRUE(host.start({}, env));
  LauncherWindow w2(x, host);
  ASSERT_TRUE(w2.find()) << host.stderr_text();
  w2.click(kMenuHostX, kMenuHostY);
  w2.click(kMapsBrowseX, kMapsBrowseY);
  w2.replace_text(kEntryFieldX, kEntryFieldY, "~/empty-maps");
  w2.key("Return");
  EXPECT_EQ(host.stop(15, 10000), 0);
  cfg = read_file(host.dir() + "/launcher.cfg");
  EXPECT_NE(cfg.find("mapsdir=" + host.dir() + "/empty-maps\n"), std::string::npos) << cfg;
}

}  // namespace
