#include "launch/launch_ops.h"
#include "launch_fixture.h"

namespace {
using SharedArgsQuote = LaunchFixture;

// An open double quote in the shared arguments would carry " -net netlist.txt" into one
// argument of its own: such arguments are refused with a log line; balanced ones pass.
TEST_F(SharedArgsQuote, UnbalancedQuoteIsRefused) {
  struct Case {
    const char* args;
    bool refused;
  } cases[] = {
      {"-x \"abc", true},
      {"\"", true},
      {"-x \\\\\"abc", true},       // an escaped backslash, then an opening quote
      {"-x \"a b\"", false},
      {"-x \\\"abc", false},        // an escaped quote is a literal character
      {"-x \"a\"\"b\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    log_clear(&chat_log);
    text_copy(g_lobby.shared_args, sizeof g_lobby.shared_args, c.args);
    static char line[24576];
    launch_build_command_line("", line, sizeof line);
    std::vector<std::string> argv = command_line_split(line);
    ASSERT_GE(argv.size(), 3u);
    EXPECT_EQ(argv[argv.size() - 2], "-net");
    EXPECT_EQ(argv.back(), "netlist.txt");
    bool logged = chat_text().find("!! extra args have an unbalanced double quote, IGNORED\n") !=
                  std::string::npos;
    EXPECT_EQ(logged, c.refused);
    EXPECT_EQ(std::string(line).find(std::string(" ") + c.args + " ") == std::string::npos, c.refused) << line;
  }
}
}  // namespace
