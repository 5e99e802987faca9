#include "ui/credit_list.h"

namespace {
const unsigned kBoth = CREDITS_LINUX | CREDITS_WINDOWS;
}  // namespace

// Kept in step with what the builds link (CMakeLists.txt, cmake/windows.cmake) and with
// the licences tools/windows.sh puts into the zip; a test compares the Windows part with
// the zip.
const std::vector<Credit>& credit_list() {
  static const std::vector<Credit> list = {
      {kBoth, 0, "SDL2", "SDL2.txt"},
      {kBoth, 0, "SDL2_ttf", "SDL2_ttf.txt"},
      {kBoth, 0, "SDL2_mixer", "SDL2_mixer.txt"},
      {kBoth, 1, "FreeType", "FreeType.txt"},
      {CREDITS_LINUX, 1, "fontconfig", nullptr},
      {CREDITS_WINDOWS, 1, "miniupnpc", "miniupnpc.txt"},
      {CREDITS_LINUX, 2, "miniupnpc", nullptr},
      {CREDITS_LINUX, 2, "OpenSSL", nullptr},
      {CREDITS_WINDOWS, 2, "the DejaVu Sans Mono font", "DejaVu.txt"},
  };
  return list;
}

std::vector<std::string> credit_lines(CreditSystem system) {
  std::vector<std::string> lines(3);
  for (std::string& line : lines) {
    int number = static_cast<int>(&line - &lines[0]);
    std::vector<const char*> names;
    for (const Credit& c : credit_list()) {
      if ((c.systems & system) && c.line == number) names.push_back(c.name);
    }
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) line += i + 1 == names.size() ? " and " : ", ";
      line += names[i];
    }
  }
  return lines;
}

CreditSystem credit_system() {
#ifdef _WIN32
  return CREDITS_WINDOWS;
#else
  return CREDITS_LINUX;
#endif
}
