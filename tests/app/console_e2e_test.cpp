// Console mode of the real program on a pseudo-terminal: the terminal is switched to
// key-at-a-time input while it runs and given back as it was after "quit" and after
// SIGTERM, both of which go through the normal shutdown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/launcher_process.h"
#include "support/line_peer.h"
#include "support/netns_lan.h"
#include "support/terminal_io.h"

namespace {

struct TerminalLauncher {
  int master = -1;
  pid_t pid = -1;
  std::string seen;
  std::string dir = make_temp_dir("console");

  // then_shell_reads: a shell runs the launcher and reads one line itself afterwards, as
  // a player's shell does with keys typed after "quit".
  void start(bool then_shell_reads = false) {
    pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      const char* off[] = {"TALVEX_PUBLIC_IP_V4", "TALVEX_PUBLIC_IP_V6", "TALVEX_RESOLVER_V4",
                           "TALVEX_RESOLVER_V6",  "TALVEX_IRC_SERVER",   "TALVEX_IRC_PORT",
                           "TALVEX_WINE"};
      for (const char* v : off) setenv(v, "", 1);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      std::string bin = launcher_binary();
      if (then_shell_reads) {
        execl("/bin/sh", "sh", "-c",
              "\"$0\" host duke3d -name Ann; code=$?; IFS= read -r rest; "
              "echo \"shell read <$rest> after code $code\"",
              bin.c_str(), static_cast<char*>(nullptr));
      }
      execl(bin.c_str(), bin.c_str(), "host", "duke3d", "-name", "Ann",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  bool wait_for(const std::string& needle) { return read_until(master, &seen, needle, 5000); }
  tcflag_t local_modes() { return pty_line_modes(master); }
  int wait_exit() {
    int status = 0;
    for (int waited = 0; waited < 5000; waited += 10) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  ~TerminalLauncher() {
    if (master >= 0) close(master);
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) {
    }
  }
};

TEST(E2eConsole, TerminalIsRestoredAfterQuitAndAfterSigterm) {
  const char* endings[] = {"quit", "SIGTERM"};
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    TerminalLauncher t;
    t.start();
    ASSERT_TRUE(t.wait_for("close this window.\r\n")) << t.seen;
    EXPECT_EQ(t.local_modes(), 0u);
    ASSERT_EQ(write(t.master, "whx\x7fo\r", 6), 6);
    ASSERT_TRUE(t.wait_for(" in lobby:\r\n")) << t.seen;
    EXPECT_NE(t.seen.find("whx\b \bo\r\n[CLI] "), std::string::npos) << t.seen;
    if (std::string(ending) == "quit") {
      ASSERT_EQ(write(t.master, "quit\r", 5), 5);
      EXPECT_TRUE(t.wait_for("[CLI] quit requested \xE2\x80\x94 exiting.\r\n"));
    } else {
      kill(t.pid, SIGTERM);
    }
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(t.local_modes(), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_FALSE(read_file(t.dir + "/launcher.cfg").empty());
  }
}

// Keys typed right after "quit", in the same burst, belong to the shell that comes back:
// the launcher neither reads them nor sends them as chat.
TEST(E2eConsole, KeysTypedAfterQuitReachTheShell) {
  TerminalLauncher t;
  t.start(true);
  ASSERT_TRUE(t.wait_for("close this window.\r\n")) << t.seen;
  const char keys[] = "quit\rls next\r";
  ASSERT_EQ(write(t.master, keys, sizeof keys - 1), static_cast<ssize_t>(sizeof keys - 1));
  EXPECT_TRUE(t.wait_for("shell read <ls next> after code 0")) << t.seen;
  EXPECT_EQ(t.seen.find("<Ann> ls next"), std::string::npos) << t.seen;
  EXPECT_EQ(t.wait_exit(), 0);
}

// A client whose name is an escape sequence: the host's arrival line shows it as text.
TEST(E2eConsole, PeerNamesCannotDriveTheHostTerminal) {
  NetnsLan lan;
  std::string why;
  if (!lan.create(2, &why)) GTEST_SKIP() << why;
  LauncherProcess host;
  ASSERT_TRUE(host.start({"host", "duke3d", "-name", "Ann"}, {}, lan.wrapper(1)));
  ASSERT_TRUE(host.wait_log("*** HOSTING ON", 5000)) << host.log();
  pid_t child = fork();
  if (child == 0) {
    int ns = open(("/var/run/netns/" + lan.ns(2)).c_str(), O_RDONLY);
    if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(2);
    LinePeer peer;
    if (!peer.connect("10.77.0.1", 23514)) _exit(3);
    peer.send_line("HELLO DUKE3DLOBBY/2 \x1b[2J\x1b]0;pwned\x07 23513 - duke3d");
    if (!peer.wait_line("WELCOME")) _exit(4);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  EXPECT_TRUE(host.wait_stdout(" joined from 10.77.0.2", 5000)) << host.stdout_text();
  std::string out = host.stdout_text();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_NE(out.find("?[2J?]0;pwned?"), std::string::npos) << out;
  host.type("quit\n");
  EXPECT_EQ(host.stop(0, 5000), 0);
}

}  // namespace
