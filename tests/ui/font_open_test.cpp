// The font search order: font.ttf in the working directory, then the system's
// monospace face; a font.ttf that is not a font is passed over.
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/launcher_process.h"
#include "ui/kit.h"

namespace {
// Looks up fonts from a temporary directory of the test's own, so that what font.ttf holds there
// is up to the test. SetUp moves the process into the directory, family_at opens a font and
// reduces it to its family name, and the tests compare that name.
class UiFontOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    old_cwd_ = std::filesystem::current_path();
    dir_ = make_temp_dir("font");
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Step out first: the removal below would otherwise delete the process's own working
    // directory.
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
    TTF_Quit();
  }
  static std::string family_at(int points) {
    TTF_Font* font = font_open(points);
    if (!font) return "(none)";
    // Copied into a string because the name belongs to the font, which is closed next.
    std::string family = TTF_FontFaceFamilyName(font);
    TTF_CloseFont(font);
    return family;
  }
  std::filesystem::path old_cwd_;
  std::string dir_;
};
}  // namespace

TEST_F(UiFontOpen, WorkingDirectoryFontComesFirst) {
  const char* serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  if (!std::filesystem::exists(serif)) GTEST_SKIP() << "no DejaVu Serif to stand in as font.ttf";
  // Looked up before the copy, so the later change to DejaVu Serif can come only from font.ttf.
  std::string without = family_at(16);
  EXPECT_NE(without, "(none)");
  EXPECT_NE(without.find("Mono"), std::string::npos) << without;  // a monospaced face
  std::filesystem::copy_file(serif, dir_ + "/font.ttf");
  EXPECT_EQ(family_at(16), "DejaVu Serif");
}

TEST_F(UiFontOpen, BrokenFontFileFallsBackToSystemFace) {
  std::ofstream(dir_ + "/font.ttf") << "not a font";
  std::string family = family_at(13);
  EXPECT_NE(family, "(none)");
  EXPECT_NE(family.find("Mono"), std::string::npos) << family;
}
