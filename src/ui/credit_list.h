#pragma once
#include <string>
#include <vector>

// The systems a build credits a library for.
enum CreditSystem : unsigned {
  CREDITS_LINUX = 1,
  CREDITS_WINDOWS = 2,
};

// What a build is made with and credits on the About screen. The Windows zip carries each
// one's licence under licenses\ (the Linux build uses the system's libraries, licensed
// by the system's packages).
struct Credit {
  unsigned systems;
  int line;                  // the About line that names it (0, 1 or 2)
  const char* name;
  const char* licence_file;  // its file in the zip's licenses folder
};

const std::vector<Credit>& credit_list();

// The three About lines of a system: the names of each line, "A, B and C".
std::vector<std::string> credit_lines(CreditSystem system);

// The running build's system.
CreditSystem credit_system();
