/*
 * Looks up programs, runs them against a chosen display and decodes binary PPM pictures. Output
 * returned by run_capture can go straight to read_ppm, whose Image is then asked for single
 * pixels. The functions keep no state between calls.
 */
#pragma once
// Small tools for tests that drive real windows under Xvfb: finding programs, running the
// X command-line tools against a display, and reading their screenshots.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace x_tools {
inline bool on_path(const char* name) {
  std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  std::string dir;
  while (std::getline(path, dir, ':')) {
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs argv (bounded by coreutils' timeout) and returns its standard output.
inline std::string run_capture(std::vector<std::string> argv, const std::string& display,
                        int* exit_code) {
  // A command still running after 15 seconds is ended, and timeout then exits with 124.
  argv.insert(argv.begin(), {"timeout", "15"});
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> a;
    for (std::string& s : argv) a.push_back(&s[0]);
    a.push_back(nullptr);
    execvp(a[0], a.data());
    // _exit skips the exit handlers and buffered output copied from the parent.
    _exit(127);
  }
  // Without this the parent would hold a write end itself and read would never report the end.
  close(out[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  // Waiting only after the pipe is drained avoids a deadlock with a child blocked on a full pipe.
  waitpid(pid, &status, 0);
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return text;
}

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool at(int x, int y, int r, int g, int b) const {
    // Rows follow each other, three bytes a pixel: with w 10, (2, 1) starts at byte 36. The caller
    // must keep x and y inside the picture.
    size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
  }
};

inline Image read_ppm(const std::string& bytes) {
  Image img;
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> img.w >> img.h >> maxval;
  // Exactly one separator byte follows the header; skipping more could eat pixels that look like
  // spaces.
  in.get();
  if (magic != "P6" || maxval != 255) return Image{};
  img.rgb.resize(static_cast<size_t>(img.w) * img.h * 3);
  in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
  return img;
}
}  // namespace x_tools
using x_tools::Image;
using x_tools::on_path;
using x_tools::read_ppm;
using x_tools::run_capture;
