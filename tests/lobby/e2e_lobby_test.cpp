#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "lobby/lobby_harness.h"
#include "lobby/lobby_map_lines.h"
#include "lobby/lobby_ops.h"
#include "lobby/map_transfer.h"
#include "lobby/player_table.h"
#include "support/launcher_process.h"
#include "support/line_peer.h"
#include "support/private_network.h"
#include "support/wait_until.h"

// Real launcher processes in console mode. A console host always listens on the lobby
// port 23514, so every test runs in a private network namespace; there the loopback also
// gets the IPv6 address fd77::1, because a join refuses ::1 as its target. Where the
// system refuses namespaces (not root) the tests skip.
namespace {
constexpr int LOBBY_PORT = 23514;
constexpr char V6_TARGET[] = "[fd77::1]:23514";

struct E2eNetwork : PrivateNetwork {
  E2eNetwork() {
    if (ok()) add_ipv6("fd77::1");
  }
};

#define SKIP_WITHOUT_NAMESPACE(net) \
  if (!(net).ok()) GTEST_SKIP() << "private network namespaces are refused here (run as root)"


void map_bytes_file(const std::string& path, size_t n) {
  std::ofstream out(path, std::ios::binary);
  out << map_pattern(n);
}

std::unique_ptr<LauncherProcess> start_launcher(const std::vector<std::string>& args) {
  auto p = std::make_unique<LauncherProcess>();
  std::ofstream cfg(p->dir() + "/launcher.cfg");
  cfg << "mapsdir=" << p->dir() << "/maps\n";
  cfg.close();
  EXPECT_TRUE(p->start(args));
  return p;
}

std::unique_ptr<LauncherProcess> start_client(const std::string& target, const std::string& name) {
  return start_launcher({"join", target, "duke3d_w32.exe", "-name", name});
}

std::string received_map(const LauncherProcess& p, const std::string& name) {
  std::string in_maps = read_file(p.dir() + "/maps/" + name);
  return in_maps.empty() ? read_file(p.dir() + "/" + name) : in_maps;
}

LinePeer scripted_client(const std::string& name) {
  LinePeer peer;
  EXPECT_TRUE(peer.connect("127.0.0.1", LOBBY_PORT));
  peer.send_line("HELLO DUKE3DLOBBY/2 " + name + " 23513 - duke3d_w32.exe");
  EXPECT_TRUE(peer.wait_line("WELCOME", nullptr, 5000)) << name;
  return peer;
}

void send_map_lines(LinePeer& peer, const std::string& name, const std::string& bytes) {
  ASSERT_TRUE(peer.send_raw(map_lines(name, bytes, bytes.size())));
}

// A console host with Ann (IPv4) and Bob (IPv6) joined.
void start_room(std::unique_ptr<LauncherProcess>* host,
                std::vector<std::unique_ptr<LauncherProcess>>* clients) {
  *host = start_launcher({"host", "duke3d_w32.exe", "-name", "Hal"});
  ASSERT_TRUE((*host)->wait_log("*** HOSTING ON :23514", 5000)) << (*host)->log();
  clients->push_back(start_client("127.0.0.1:23514", "Ann"));
  clients->push_back(start_client(V6_TARGET, "Bob"));
  for (auto& c : *clients) ASSERT_TRUE(c->wait_log("-- CONNECTED AS PLAYER", 8000)) << c->log();
}

// Every real client answers "who" with all the given names.
void expect_tables(std::vector<std::unique_ptr<LauncherProcess>>& clients,
                   const std::vector<std::string>& names) {
  for (auto& c : clients) {
    c->type("who\n");
    std::string header = "[CLI] " + std::to_string(names.size()) + " players in lobby:";
    EXPECT_TRUE(c->wait_stdout(header, 5000)) << c->stdout_text();
    for (const std::string& n : names) EXPECT_NE(c->stdout_text().find(") " + n), std::string::npos) << n;
  }
}
}  // namespace

TEST(E2eLobby, HostWithSevenClientsSharesTableChatAndAlerts) {
  E2eNetwork net;
  SKIP_WITHOUT_NAMESPACE(net);
  auto host = start_launcher({"host", "duke3d_w32.exe", "-name", "Hal"});
  ASSERT_TRUE(host->wait_log("*** HOSTING ON :23514", 5000)) << host->log();
  std::vector<std::unique_ptr<LauncherProcess>> clients;
  std::vector<std::string> names = {"Hal"};
  for (int i = 1; i <= 6; ++i) {
    std::string name = "P" + std::to_string(i);
    clients.push_back(start_client(i % 2 ? "127.0.0.1:23514" : V6_TARGET, name));
    ASSERT_TRUE(clients.back()->wait_log("-- CONNECTED AS PLAYER " + std::to_string(i), 8000))
        << clients.back()->log();
    names.push_back(name);
  }
  LinePeer zed = scripted_client("Zed");
  names.push_back("Zed");
  ASSERT_TRUE(host->wait_log("*** Zed JOINED", 3000));
  std::string line;
  ASSERT_TRUE(zed.wait_line("PEER 6 P6", &line, 5000));
  expect_tables(clients, names);

  zed.send_line("CHAT hello  everyone");
  zed.send_line("ALERT _");
  for (auto& c : clients) {
    EXPECT_TRUE(c->wait_log("<Zed> hello  everyone", 3000));
    EXPECT_TRUE(c->wait_log("*** ALERT by Zed ***", 3000));
  }
  EXPECT_TRUE(host->wait_log("<Zed> hello  everyone", 1000));
  ASSERT_TRUE(zed.wait_line("CHAT Zed hello  everyone", nullptr, 3000));

  clients[2]->type("quit\n");
  clients[2]->stop();  // a goodbye (QUIT) or a lost link: either way P3 leaves the table
  ASSERT_TRUE(wait_until([&] {
    return host->count_log("*** P3 DISCONNECTED ***") + host->count_log("*** P3 DROPPED ***") > 0;
  }, 30000)) << host->log();
  names.erase(names.begin() + 3);
  clients.erase(clients.begin() + 2);
  expect_tables(clients, names);
}

TEST(E2eLobby, HostileInputLeavesHonestPlayersInTheLobby) {
  E2eNetwork net;
  SKIP_WITHOUT_NAMESPACE(net);
  std::unique_ptr<LauncherProcess> host;
  std::vector<std::unique_ptr<LauncherProcess>> clients;
  ASSERT_NO_FATAL_FAILURE(start_room(&host, &clients));

  LinePeer silent;  // never sends a byte
  ASSERT_TRUE(silent.connect("127.0.0.1", LOBBY_PORT));
  LinePeer eve = scripted_client("Eve");
  std::string garbage;
  for (int i = 0; i < 10000; ++i) garbage += "zz\x01\xfe" + std::to_string(i) + "\tWELCOME 9\n";
  ASSERT_TRUE(eve.send_raw(garbage));
  ASSERT_TRUE(eve.send_raw(std::string(50 * 1024 * 1024, 'L')));
  for (const char* l : {"\nMAPSTART ../x.map 10", "MAPSTART c:x.map 10", "MAPSTART a/b.map 10",
                        "MAPSTART a\\b.map 10", "MAPSTART huge.map 99999999999", "MAPSTART",
                        "MAPCHUNK ####"}) {
    eve.send_line(l);
  }
  ASSERT_TRUE(wait_until([&] {
    return host->count_log("!! .MAP TRANSFER REJECTED: unsafe filename") == 4;
  }, 15000)) << host->log();
  // Map starts are rate-limited per player, so the overflowing one comes from a second
  // hostile player that has not used up its share.
  LinePeer mal = scripted_client("Mal");
  for (const char* l : {"MAPSTART over.map 10", "MAPCHUNK QUFBQUFBQUFBQUFBQUFBQUFB", "MAPEND",
                        "PEER 1 Fake * 1 1", "WELCOME 0 0", "MAP ../../etc/passwd"}) {
    mal.send_line(l);
  }
  ASSERT_TRUE(host->wait_log("!! .MAP TRANSFER ABORTED: overflow", 15000)) << host->log();
  EXPECT_EQ(host->count_log("!! .MAP TRANSFER REJECTED: unsafe filename"), 4);
  mal.close();  // its seat is for the fillers below
  ASSERT_TRUE(wait_until([&] {
    return host->count_log("*** Mal DISCONNECTED ***") + host->count_log("*** Mal DROPPED ***") > 0;
  }, 10000)) << host->log();

  // Connect-and-drop cycles, more than the table has slots: a slot or descriptor kept
  // for any of them would show as a full table or a growing descriptor count. None of
  // them greeted, so none is logged one by one.
  constexpr int CYCLES = 40;
  int descriptors_before = open_descriptors(host->pid());
  ASSERT_GT(descriptors_before, 0);
  for (int i = 0; i < CYCLES; ++i) {
    LinePeer p;
    ASSERT_TRUE(p.connect(i % 2 ? "127.0.0.1" : "::1", LOBBY_PORT, 5000)) << i;
  }
  // A connection that never greets loses its seat after the greeting time; by then every
  // cycle has long been handled, and the silent one's descriptor is gone too.
  EXPECT_TRUE(silent.wait_closed(60000));
  EXPECT_TRUE(wait_until([&] { return open_descriptors(host->pid()) < descriptors_before; }, 10000));
  for (const char* quiet : {"JOINING", "no greeting", "REJECTED: lobby full"}) {
    EXPECT_EQ(host->count_log(quiet), 0) << quiet << "\n" << host->log();
  }
  std::vector<LinePeer> fillers;
  for (int i = 0; i < 4; ++i) fillers.push_back(scripted_client("F" + std::to_string(i)));
  LinePeer ninth;
  ASSERT_TRUE(ninth.connect("127.0.0.1", LOBBY_PORT));
  std::string line;
  ASSERT_TRUE(ninth.read_line(&line, 10000));
  EXPECT_EQ(line, "QUIT");
  EXPECT_TRUE(host->wait_log("-- REJECTED: lobby full --", 10000)) << "the ninth connection is refused";

  eve.send_line("CHAT I am still here");
  for (auto& c : clients) EXPECT_TRUE(c->wait_log("<Eve> I am still here", 5000));
  expect_tables(clients, {"Hal", "Ann", "Bob", "Eve", "F0", "F1", "F2", "F3"});
  EXPECT_TRUE(host->running());
}

TEST(E2eLobby, ClientMapReachesHostThenTheOthers) {
  E2eNetwork net;
  SKIP_WITHOUT_NAMESPACE(net);
  std::unique_ptr<LauncherProcess> host;
  std::vector<std::unique_ptr<LauncherProcess>> clients;
  ASSERT_NO_FATAL_FAILURE(start_room(&host, &clients));
  LinePeer sender = scripted_client("Sam");
  std::string tmp = make_temp_dir("map");
  map_bytes_file(tmp + "/big.map", 4 * 1024 * 1024);
  std::string bytes = read_file(tmp + "/big.map");
  send_map_lines(sender, "big.map", bytes);
  ASSERT_TRUE(host->wait_log(">>> .MAP RECEIVED  |  big.map  |  4194304 bytes", 20000)) << host->log();
  for (auto& c : clients) {
    ASSERT_TRUE(c->wait_log(">>> .MAP RECEIVED  |  big.map  |  4194304 bytes", 20000)) << c->log();
    EXPECT_TRUE(c->wait_log("-- HOST SELECTED MAP: big.map --", 1000));
    EXPECT_TRUE(received_map(*c, "big.map") == bytes) << "byte for byte";
  }
  EXPECT_TRUE(received_map(*host, "big.map") == bytes);
  std::string rm = "rm -rf '" + tmp + "'";
  EXPECT_EQ(std::system(rm.c_str()), 0);
}

// The host in this process sends a 4 MiB map to seven real clients.
using E2eLobbyMap = LobbyHarness;
TEST_F(E2eLobbyMap, HostMapReachesSevenClientsByteForByte) {
  E2eNetwork net;
  SKIP_WITHOUT_NAMESPACE(net);
  int port = start_host();
  ASSERT_NE(port, 0);
  std::vector<std::unique_ptr<LauncherProcess>> clients;
  for (int i = 1; i <= 7; ++i) {
    std::string target = (i % 2 ? "127.0.0.1:" : "[fd77::1]:") + std::to_string(port);
    clients.push_back(start_client(target, "C" + std::to_string(i)));
  }
  for (int i = 0; i < 1000 && log_count("JOINED") < 7; ++i) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(log_count("JOINED"), 7);
  std::string path = maps_dir + "/dm4.map";
  map_bytes_file(path, 4 * 1024 * 1024);
  map_send_to_all(path.c_str());
  std::string bytes = read_file(path);
  for (auto& c : clients) {
    bool done = false;
    for (int i = 0; i < 2000 && !done; ++i) {
      frame();
      done = c->count_log(">>> .MAP RECEIVED  |  dm4.map") > 0;
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done) << c->log();
    EXPECT_TRUE(received_map(*c, "dm4.map") == bytes);
  }
  for (int i = 0; i < 2000 && !log_has(">>> .MAP DONE"); ++i) frame();
  EXPECT_TRUE(log_has(">>> .MAP DONE"));
}
