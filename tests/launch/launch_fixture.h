/*
 * Runs each launch test inside a fresh directory and sets the process-wide globals it depends on
 * to known values. SetUp makes that directory the working one, so relative names such as
 * "game/duke3d" resolve there. Tests then write the globals directly, launch, and read the outcome
 * from chat_text(). A derived fixture with its own SetUp has to call this one first, and this
 * TearDown last.
 */
#pragma once
// A clean lobby, settings and chat log in a private temporary directory, and a few
// helpers to fill the player table and to read what the launch said.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/message_log.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "args/args_state.h"
#include "lobby/player_table.h"
#include "net/address_discovery.h"
#include "platform/text_copy.h"
#include "support/launcher_process.h"

struct LaunchFixture : ::testing::Test {
  std::string dir;
  char old_cwd[4096] = {0};

  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/talvex-launch-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    table_init();
    g_lobby = LobbyState{};
    text_copy(g_settings.player_name, sizeof g_settings.player_name, "DUKE");
    text_copy(g_settings.exe_path, sizeof g_settings.exe_path, "duke3d_w32.exe");
    g_settings.maps_dir[0] = '\0';
    personal_args[0] = '\0';
    own_ipv6[0] = '\0';
    log_clear(&chat_log);
    status_set("READY.");
  }

  void TearDown() override {
    // Leave the directory before it is deleted.
    EXPECT_EQ(chdir(old_cwd), 0);
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    table_init();
    g_lobby = LobbyState{};
    log_clear(&chat_log);
  }

  // Fills the next slot like the lobby does.
  int add_player(const char* name, const char* address, const char* ipv4, int port,
                 int is_local = 0) {
    // The table needs a free slot, because the index is used directly.
    int i = slot_alloc();
    PlayerSlot& s = g_players.slots[i];
    text_copy(s.name, sizeof s.name, name);
    text_copy(s.address, sizeof s.address, address);
    text_copy(s.ipv4, sizeof s.ipv4, ipv4);
    s.game_port = port;
    s.is_local = is_local;
    s.greeted = 1;
    if (is_local) g_lobby.my_index = i;
    return i;
  }

  static std::string chat_text() {
    std::string all;
    for (int i = 0; i < chat_log.count; ++i) {
      all += chat_log.row(i);
      all += "\n";
    }
    return all;
  }

  static void write_file(const std::string& path, const std::string& bytes, int mode = 0644) {
    // The unnamed stream closes at the end of this statement, so the bytes are written before the
    // mode changes and the file can be executed.
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), static_cast<mode_t>(mode));
  }
};
