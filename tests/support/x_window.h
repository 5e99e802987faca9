#pragma once
// Drives the real launcher in a real X window, as a player would: a private Xvfb display,
// the launcher started on it, and xdotool, xclip and ImageMagick's import acting on the
// window from outside. Tests observe what the program does outside itself (lines on the
// wire, its log, the clipboard, files), not text read out of pixels.
#include <string>
#include <vector>

#include "support/launcher_process.h"
#include "ui/xvfb_server.h"

// Names the first missing program among those the window tests need, or "".
std::string x_tools_missing();

// One private X display. Several launchers may share it (each has its own window).
class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Starts the server and waits (hang guard) until it takes a client, so that a launcher
  // started next finds the display. screen: WIDTHxHEIGHTxDEPTH of its one screen.
  bool start(const std::string& screen = "1280x800x24");
  const std::string& display() const { return server_.display(); }
  // What a launcher needs in its environment to open its window on this display.
  std::vector<std::string> env() const;

  // Runs argv on this display (bounded by coreutils' timeout), feeding stdin_text, and
  // returns its standard output; exit_code gets the exit status.
  std::string run(std::vector<std::string> argv, int* exit_code = nullptr,
                  const std::string& stdin_text = "") const;

  std::string clipboard() const;  // the CLIPBOARD selection's text, as another program sees it
  bool set_clipboard(const std::string& text) const;

 private:
  XvfbServer server_;
};

// The window of one launcher process. Coordinates are the window's own (0,0 top-left).
class LauncherWindow {
 public:
  LauncherWindow(const XSession& x, LauncherProcess& p) : x_(x), p_(p) {}

  // Waits (hang guard) for the process's window to be mapped; false if it never is. A
  // launcher that ended because the display refused its connection (an Xvfb slow to
  // accept on a loaded machine) is started again, a few times at most.
  bool find(int timeout_ms = 20000);
  const std::string& id() const { return id_; }

  // Each action leaves the launcher a few frames to take the event before the next one,
  // since a widget reacts to a click in the frame that draws it.
  void move(int x, int y) const;
  void click(int x, int y, int button = 1) const;
  void right_click(int x, int y) const { click(x, y, 3); }
  void wheel(int x, int y, int notches) const;  // positive: up (away from the player)
  void type(const std::string& ascii) const;
  void key(const std::string& keys) const;  // xdotool key names: "Return", "ctrl+v", "Escape"
  // Clicks a text field at (x, y), selects everything in it and types text over it.
  void replace_text(int x, int y, const std::string& ascii) const;

  bool screenshot(const std::string& png_path) const;

 private:
  void settle() const;
  const XSession& x_;
  LauncherProcess& p_;
  std::string id_;
};
