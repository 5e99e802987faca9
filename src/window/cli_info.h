#pragma once
#include <string>

// The systems a line of the --help text is true for.
enum HelpSystem : unsigned {
  HELP_LINUX = 1,
  HELP_WINDOWS = 2,
};

// The --help text as the given system's build prints it.
std::string cli_help_text(HelpSystem system);
