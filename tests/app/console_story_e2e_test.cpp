// What a player at a console join reads, from a console host and console joins on the
// loopback of one private namespace: arrivals and departures, chat, a map offered and
// received, the reach verdict, the launch with its command line, the game's exit code,
// the refusals (wrong password, game data missing, port busy) and the host leaving. Two
// joins on the one machine differ only in their -port, and their games both run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/launcher_process.h"
#include "support/match_lan.h"
#include "support/netns_lan.h"

namespace {

const int kWait = 20000;

// A process in the namespace that holds UDP port on every IPv4 address until killed.
pid_t hold_udp_port(const NetnsLan& lan, int port) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    int ns = open(("/var/run/netns/" + lan.ns(1)).c_str(), O_RDONLY);
    if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(2);
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(3);
    if (write(ready[1], "k", 1) != 1) _exit(4);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  bool held = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  return held ? pid : -1;
}

struct Player {
  LauncherProcess p;
  std::string exe;
  std::string name;
  bool join(const NetnsLan& lan, const char* who, const char* password, const char* port) {
    name = who;
    exe = install_test_game(p);
    return p.start({"join", "127.0.0.1", exe, "-name", who, "-password", password, "-port", port},
                   {"TEST_GAME_TIMEOUT_MS=8000"}, lan.wrapper(1));
  }
  bool says(const std::string& line) { return p.wait_stdout("[LOBBY] " + line + "\n", kWait); }
};

TEST(E2eConsoleStory, AJoinsTerminalTellsEveryEvent) {
  NetnsLan lan;
  std::string why;
  if (!lan.create(1, &why)) GTEST_SKIP() << why;
  Player ann, bob, cy, eve, dan;
  ann.exe = install_test_game(ann.p);
  ASSERT_TRUE(ann.p.start({"host", ann.exe, "-name", "Ann", "-password", "pw"},
                          {"TEST_GAME_TIMEOUT_MS=8000"}, lan.wrapper(1)));
  ASSERT_TRUE(ann.p.wait_stdout("[LOBBY] *** HOSTING ON :23514", kWait)) << ann.p.stdout_text();
  // Every outside service is off: the lines say so, and the LAN address is the interface's.
  EXPECT_TRUE(ann.p.wait_stdout(
      "[LOBBY] -- public address lookup is off (TALVEX_PUBLIC_IP_V4 and _V6 empty) --\n", kWait));
  EXPECT_TRUE(ann.p.wait_stdout("[LOBBY] *** YOUR IPv4: 10.77.0.1 ***\n", kWait));
  EXPECT_TRUE(ann.p.wait_stdout("[LOBBY] -- invite: talvex://join/10.77.0.1:23514 --\n", kWait));
  EXPECT_EQ(ann.p.stdout_text().find("fetching"), std::string::npos) << ann.p.stdout_text();
  EXPECT_EQ(ann.p.stdout_text().find("using LAN IPv4"), std::string::npos);

  ASSERT_TRUE(bob.join(lan, "Bob", "pw", "23600"));
  ASSERT_TRUE(bob.says("-- in the lobby: Ann --")) << bob.p.stdout_text();
  ASSERT_TRUE(cy.join(lan, "Cy", "pw", "23601"));
  EXPECT_TRUE(bob.says("*** Cy JOINED ***")) << bob.p.stdout_text();

  // The wrong password is refused where it was typed.
  ASSERT_TRUE(eve.join(lan, "Eve", "nope", "23602"));
  EXPECT_TRUE(eve.says("!! HOST REJECTED PASSWORD: bad_password !!")) << eve.p.stdout_text();
  EXPECT_TRUE(eve.p.wait_stdout("[STATUS] AUTH FAILED. WRONG PASSWORD.\n", kWait));
  // Never in the lobby, it says so and ends by itself with an exit code a script can test.
  EXPECT_TRUE(eve.p.wait_stdout(
      "[JOIN] the host refused the password: not in the lobby, leaving (exit code 2).\n", kWait))
      << eve.p.stdout_text();
  EXPECT_EQ(eve.p.stop(0, kWait), 2);

  ann.p.type("hello from Ann\n");
  EXPECT_TRUE(bob.says("<Ann> hello from Ann")) << bob.p.stdout_text();
  cy.p.type("say hi all, gr\xC3\xBC\xC3\x9F" "e\n");  // letters beyond ASCII arrive whole
  EXPECT_TRUE(bob.says("<Cy> hi all, gr\xC3\xBC\xC3\x9F" "e")) << bob.p.stdout_text();

  std::ofstream(ann.p.dir() + "/duel.map", std::ios::binary) << std::string(3000, 'm');
  ann.p.type("send duel.map\n");
  EXPECT_TRUE(bob.says("-- receiving .map file: duel.map (3000 bytes) --")) << bob.p.stdout_text();
  EXPECT_TRUE(bob.says(">>> .MAP RECEIVED  |  duel.map  |  3000 bytes"));
  EXPECT_TRUE(bob.says("-- HOST SELECTED MAP: duel.map --"));
  EXPECT_TRUE(ann.p.wait_stdout(".MAP DONE", kWait)) << ann.p.stdout_text();

  EXPECT_TRUE(bob.says("-- reach: every pair reaches each other on UDP --")) << bob.p.stdout_text();
  ann.p.type("go\n");
  for (Player* p : {&bob, &cy}) {
    EXPECT_TRUE(p->p.wait_stdout("[STATUS] LAUNCHING: \"" + p->exe + "\" -map \"" + p->p.dir() +
                                     "/game/duel.map\" -name \"" + p->name + "\" -net netlist.txt\n",
                                 kWait))
        << p->p.stdout_text();
    EXPECT_TRUE(p->says("*** GAME ENDED. exit code=0 ***")) << p->p.stdout_text();
  }
  // One machine: the two joins differ only in their game ports.
  EXPECT_NE(read_file(bob.p.dir() + "/game/netlist.txt").find("allow 10.77.0.1:23601\r\n"),
            std::string::npos)
      << read_file(bob.p.dir() + "/game/netlist.txt");
  EXPECT_NE(read_file(cy.p.dir() + "/game/netlist.txt").find("allow 10.77.0.1:23600\r\n"),
            std::string::npos);

  cy.p.type("quit\n");
  EXPECT_EQ(cy.p.stop(0, kWait), 0);
  EXPECT_TRUE(bob.says("*** Cy LEFT ***")) << bob.p.stdout_text();

  // Second round: Bob's game data is gone and Dan's game port is taken.
  ASSERT_EQ(unlink((bob.p.dir() + "/game/DUKE3D.GRP").c_str()), 0);
  pid_t holder = hold_udp_port(lan, 23603);
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(dan.join(lan, "Dan", "pw", "23603"));
  EXPECT_TRUE(bob.says("*** Dan JOINED ***")) << bob.p.stdout_text();
  EXPECT_TRUE(ann.p.wait_log("-- Dan ACTIVATED PLAY --", kWait));
  ann.p.type("go\n");
  // Bob's missing game data is also a difference of files: the host is warned once first.
  EXPECT_TRUE(ann.p.wait_log("!! NOT THE SAME FILES: ", kWait));
  ann.p.type("go\n");
  EXPECT_TRUE(bob.p.wait_stdout("DUKE3D.GRP (the game data) not found in " + bob.p.dir() + "/game !!",
                                kWait))
      << bob.p.stdout_text();
  EXPECT_TRUE(dan.p.wait_stdout("UDP port 23603 is BUSY", kWait)) << dan.p.stdout_text();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);

  ann.p.type("quit\n");
  EXPECT_TRUE(bob.says("*** HOST CLOSED CONNECTION: host_shutdown ***")) << bob.p.stdout_text();
  EXPECT_EQ(ann.p.stop(0, kWait), 0);
  for (Player* p : {&bob, &dan}) {
    p->p.type("quit\n");
    EXPECT_EQ(p->p.stop(0, kWait), 0);
  }
}

}  // namespace
