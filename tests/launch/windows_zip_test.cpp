// The Windows zip as a player unpacks it (made by tools/windows.sh; skipped without it):
// the console entry beside the exe, a README.txt in plain text whose references lead
// somewhere, and a licence for everything the About screen credits, and nothing else.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/credit_list.h"

namespace {

std::string find_zip() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TALVEX_SOURCE_DIR) + "/dist", ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 10 && name.compare(name.size() - 10, 10, "-win64.zip") == 0) return entry.path().string();
  }
  return "";
}

// What unzip prints; a failed run fails the test.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(E2eWindowsZip, ConsoleEntryReadmeAndLicencesAsShipped) {
  std::string zip = find_zip();
  if (zip.empty()) GTEST_SKIP() << "no dist/*-win64.zip (tools/windows.sh makes it)";
  std::set<std::string> files;
  std::set<std::string> licences;
  std::string readme_path;
  for (const std::string& path : lines_of(run("unzip -Z1 '" + zip + "'"))) {
    std::string file = path.substr(path.find('/') + 1);
    files.insert(file);
    if (file.rfind("licenses/", 0) == 0 && file.size() > 9) licences.insert(file.substr(9));
    if (file == "README.txt") readme_path = path;
  }
  for (const char* needed : {"talvex-launcher.exe", "talvex-launcher.com", "README.txt", "font.ttf"}) {
    EXPECT_EQ(files.count(needed), 1u) << "the zip lacks " << needed;
  }

  std::set<std::string> credited;
  for (const Credit& c : credit_list()) {
    if ((c.systems & CREDITS_WINDOWS) && c.licence_file) credited.insert(c.licence_file);
    if (c.systems & CREDITS_WINDOWS) {
      EXPECT_NE(c.licence_file, nullptr) << c.name << " has no licence";
    }
  }
  EXPECT_EQ(credited, licences) << "the About screen's credits and licenses\\ differ";

  std::string readme = run("unzip -p '" + zip + "' '" + readme_path + "'");
  std::vector<std::string> lines = lines_of(readme);
  ASSERT_GT(lines.size(), 100u) << "README.txt holds only part of the player's README";
  std::set<std::string> headings;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    ASSERT_FALSE(line.empty() || line.back() != '\r') << "line " << i + 1 << " lacks its CR";
    for (const char* mark : {"`", "![", "##", "|---"}) {
      EXPECT_EQ(line.find(mark), std::string::npos) << "markdown left in: " << line;
    }
    // Strong emphasis; the launcher's own "*** ... ***" lines quoted in the text are not.
    EXPECT_FALSE(std::regex_search(line, std::regex(R"((^|[^*])\*\*[^* ])")))
        << "markdown left in: " << line;
    if (i > 0 && line.rfind("===", 0) == 0) headings.insert(lines[i - 1].substr(0, lines[i - 1].size() - 1));
  }
  for (const char* section : {"On Windows", "Command line", "Console mode", "Environment", "Files"}) {
    EXPECT_EQ(headings.count(section), 1u) << "README.txt lacks its section " << section;
  }
  for (const char* developer : {"Tests", "Layout", "Building for Windows"}) {
    EXPECT_EQ(headings.count(developer), 0u) << developer << " is not for players";
  }
  // A section named in the text ("described under \"Console mode\"") is in the text.
  std::regex reference("(under|[Ss]ee) \"([^\"]+)\"");
  for (std::sregex_iterator m(readme.begin(), readme.end(), reference), end; m != end; ++m) {
    EXPECT_EQ(headings.count((*m)[2].str()), 1u) << "README.txt points at " << (*m)[0].str();
  }
}

}  // namespace
