// Real console launchers against connections that never greet and against players that
// want the same name. A console host always listens on the lobby port 23514, so each test
// runs in a private network namespace (skipped where the system refuses one).
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <thread>

#include "lobby/lobby_harness.h"
#include "support/launcher_process.h"
#include "support/private_network.h"
#include "support/wait_until.h"

namespace {
constexpr int LOBBY_PORT = 23514;

#define SKIP_WITHOUT_NAMESPACE(net) \
  if (!(net).ok()) GTEST_SKIP() << "private network namespaces are refused here (run as root)"

// Seven sockets from one machine that never send a byte and connect again whenever the
// host closes one.
class SeatHolders {
 public:
  explicit SeatHolders(const char* source) : source_(source) {
    thread_ = std::thread([this] { run(); });
  }
  ~SeatHolders() {
    stop_ = true;
    thread_.join();
  }
  int reconnects() const { return reconnects_.load(); }

 private:
  void run() {
    LinePeer peers[7];
    for (LinePeer& p : peers) p = connect_from(source_, LOBBY_PORT);
    while (!stop_) {
      pollfd p[7];
      for (int i = 0; i < 7; ++i) p[i] = {peers[i].fd(), POLLIN, 0};
      if (poll(p, 7, 10) <= 0) continue;
      for (int i = 0; i < 7; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[256];
        if (peers[i].connected() && recv(peers[i].fd(), buf, sizeof buf, 0) > 0) continue;
        peers[i] = connect_from(source_, LOBBY_PORT);
        ++reconnects_;
      }
    }
  }
  const char* source_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reconnects_{0};
  std::thread thread_;
};

std::unique_ptr<LauncherProcess> start_launcher(const std::vector<std::string>& args) {
  auto p = std::make_unique<LauncherProcess>();
  EXPECT_TRUE(p->start(args));
  return p;
}
}  // namespace

TEST(E2eStrangers, SilentReconnectingSocketsDoNotKeepAnHonestJoinOut) {
  PrivateNetwork net;
  SKIP_WITHOUT_NAMESPACE(net);
  auto host = start_launcher({"host", "duke3d_w32.exe", "-name", "Hal"});
  ASSERT_TRUE(host->wait_log("*** HOSTING ON :23514", 10000)) << host->log();
  SeatHolders holders("127.0.0.2");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the holders sit down first
  auto bob = start_launcher({"join", "127.0.0.1:23514", "duke3d_w32.exe", "-name", "Bob"});
  EXPECT_TRUE(bob->wait_log("-- CONNECTED AS PLAYER", 15000)) << bob->log();
  EXPECT_TRUE(host->wait_log("*** Bob JOINED", 5000)) << host->log();
  // Past the greeting time the holders are closed and come back; Bob keeps his seat.
  EXPECT_TRUE(wait_until([&] { return holders.reconnects() >= 7; }, 40000));
  EXPECT_EQ(host->count_log("Bob DROPPED"), 0);
  EXPECT_EQ(bob->count_log("DISCONNECTED FROM HOST"), 0) << bob->log();
  EXPECT_EQ(host->count_log("JOINING"), 0) << "strangers leave no line of their own";
  EXPECT_TRUE(host->running());
}

TEST(E2eStrangers, SameNamesGetDigitsAndTheHostsNameIsNotTaken) {
  PrivateNetwork net;
  SKIP_WITHOUT_NAMESPACE(net);
  auto host = start_launcher({"host", "duke3d_w32.exe", "-name", "Hal"});
  ASSERT_TRUE(host->wait_log("*** HOSTING ON :23514", 10000)) << host->log();
  std::vector<std::unique_ptr<LauncherProcess>> clients;
  for (const char* name : {"Bob", "bob", "HAL"}) {
    clients.push_back(start_launcher({"join", "127.0.0.1:23514", "duke3d_w32.exe", "-name", name}));
    ASSERT_TRUE(clients.back()->wait_log("-- CONNECTED AS PLAYER", 15000)) << clients.back()->log();
  }
  EXPECT_TRUE(host->wait_log("*** Bob JOINED", 5000));
  EXPECT_TRUE(host->wait_log("*** bob2 JOINED", 5000)) << host->log();
  EXPECT_TRUE(host->wait_log("*** HAL2 JOINED", 5000)) << host->log();
  clients[0]->type("who\n");
  ASSERT_TRUE(clients[0]->wait_stdout("[CLI] 4 players in lobby:", 5000)) << clients[0]->stdout_text();
  for (const char* shown : {") Hal", ") Bob", ") bob2", ") HAL2"}) {
    EXPECT_TRUE(clients[0]->wait_stdout(shown, 5000)) << shown << "\n" << clients[0]->stdout_text();
  }
}
