/*
 * Drives a launcher window from outside with X command line tools, each run as a child process by
 * XSession::run(). XSession::start() has to succeed first; LauncherWindow::find() then stores the
 * window id that the mouse, keyboard and screenshot methods pass to the tools. Each input method
 * ends with a short pause, so that the launcher has handled one input before the next arrives.
 */
#include "support/x_window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {
void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool on_path(const std::string& name) {
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  std::string dir;
  while (std::getline(path, dir, ':')) {
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A frame is 16 ms; a few of them let the launcher take one input before the next.
const int kSettleMs = 120;
}  // namespace

std::string x_tools_missing() {
  for (const char* tool : {"Xvfb", "xdotool", "xclip", "import", "xprop", "timeout"}) {
    if (!on_path(tool)) return tool;
  }
  return "";
}

bool XSession::start(const std::string& screen) {
  if (!server_.start(screen)) return false;
  for (int waited = 0; waited <= 10000; waited += 50) {
    // Starts as a failure because run() leaves it untouched when it cannot create its pipes. A
    // started server may not take connections yet, so a harmless query is repeated until it
    // succeeds.
    int rc = 1;
    run({"xdotool", "getdisplaygeometry"}, &rc);
    if (rc == 0) return true;
    sleep_ms(50);
  }
  return false;
}

std::vector<std::string> XSession::env() const {
  return {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display(), "WAYLAND_DISPLAY="};
}

// Returns the tool's standard output; its error output goes where the test's own goes. timeout
// ends a tool that hangs for 15 s and then reports exit code 124.
std::string XSession::run(std::vector<std::string> argv, int* exit_code,
                          const std::string& stdin_text) const {
  argv.insert(argv.begin(), {"timeout", "15"});
  int out[2];
  int in[2];
  if (pipe(out) != 0) return "";
  if (pipe(in) != 0) {
    close(out[0]);
    close(out[1]);
    return "";
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(in[0], 0);
    // The child must drop these originals: a copy of in[1] left open would keep the tool from ever
    // seeing the end of its input.
    close(out[0]);
    close(out[1]);
    close(in[0]);
    close(in[1]);
    setenv("DISPLAY", display().c_str(), 1);
    std::vector<char*> a;
    for (std::string& s : argv) a.push_back(&s[0]);
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  // While the parent held this write end, the read loop below would never reach end of file.
  close(out[1]);
  close(in[0]);
  if (!stdin_text.empty()) {
    ssize_t n = write(in[1], stdin_text.data(), stdin_text.size());
    (void)n;
  }
  // Closing marks the end of the input, also when there was no text; xclip -i reads up to this
  // point.
  close(in[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit code and is reported as 128; 127 means that the command
  // could not be found or run.
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return text;
}

std::string XSession::clipboard() const {
  return run({"xclip", "-o", "-selection", "clipboard"});
}

bool XSession::set_clipboard(const std::string& text) const {
  // xclip stays behind as the selection's owner until another program takes it or the
  // display goes; its output is closed so that run() does not wait for it.
  int rc = 0;
  run({"sh", "-c", "xclip -i -selection clipboard >/dev/null 2>&1"}, &rc, text);
  return rc == 0;
}

bool LauncherWindow::find(int timeout_ms) {
  int restarts = 0;
  for (int waited = 0; waited <= timeout_ms; waited += 100) {
    // A launcher that ended because SDL could not reach the X server is started again, at most
    // three times. One that ended for another reason is not restarted, and the search runs on to
    // its timeout.
    if (!p_.running() && restarts < 3 &&
        p_.stderr_text().find("x11 not available") != std::string::npos) {
      ++restarts;
      sleep_ms(200);
      if (!p_.restart()) return false;
    }
    std::string pid = std::to_string(p_.pid());
    int rc = 0;
    std::string ids =
        x_.run({"xdotool", "search", "--onlyvisible", "--pid", pid, "--name", "Talvex Launcher"}, &rc);
    if (rc == 0 && !ids.empty()) {
      // xdotool prints one id per line; the first match is taken.
      id_ = ids.substr(0, ids.find('\n'));
      settle();
      return true;
    }
    sleep_ms(100);
  }
  return false;
}

void LauncherWindow::settle() const { sleep_ms(kSettleMs); }

void LauncherWindow::move(int x, int y) const {
  x_.run({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y)});
  settle();
}

void LauncherWindow::click(int x, int y, int button) const {
  x_.run({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y)});
  settle();
  x_.run({"xdotool", "click", std::to_string(button)});
  settle();
}

void LauncherWindow::wheel(int x, int y, int notches) const {
  x_.run({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y)});
  settle();
  // X reports the wheel as buttons, 4 for up and 5 for down. With notches at -3, button 5 is
  // clicked three times, 30 ms apart.
  std::string button = notches > 0 ? "4" : "5";
  int count = notches > 0 ? notches : -notches;
  x_.run({"xdotool", "click", "--repeat", std::to_string(count), "--delay", "30", button});
  settle();
}

void LauncherWindow::type(const std::string& ascii) const {
  // XTEST input to the focused window: events sent to a window directly are marked as
  // synthetic and skip the input method, so text would not arrive as text.
  x_.run({"xdotool", "windowfocus", id_, "type", "--delay", "20", ascii});
  settle();
}

void LauncherWindow::key(const std::string& keys) const {
  // Focus and keys go in one xdotool call, in this order, because without a window argument the
  // keys go to whichever window has the focus.
  x_.run({"xdotool", "windowfocus", id_, "key", "--delay", "20", keys});
  settle();
}

// The click puts the focus in the field at x, y; the old text is then selected and deleted, as
// typing alone would add to it.
void LauncherWindow::replace_text(int x, int y, const std::string& ascii) const {
  click(x, y);
  key("ctrl+a");
  key("BackSpace");
  type(ascii);
}

bool LauncherWindow::screenshot(const std::string& png_path) const {
  int rc = 0;
  // Only this window is captured, so pixel 0,0 is its top left corner, matching the coordinates
  // the mouse methods take.
  x_.run({"import", "-window", id_, png_path}, &rc);
  return rc == 0;
}
