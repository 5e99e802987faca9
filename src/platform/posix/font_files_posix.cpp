#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

#include "platform/app_folders.h"
#include "platform/font_files.h"

namespace {
const char kDejaVuMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char kLiberationMono[] = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

// The file fontconfig picks for "monospace", or empty when it has none.
// A configuration of its own, released after the one question, so that fontconfig keeps
// nothing alive for the rest of the run.
std::string fontconfig_monospace() {
  std::string path;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
  if (!pattern) {
    FcConfigDestroy(config);
    return path;
  }
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    path = reinterpret_cast<const char*>(file);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
}

// fontconfig's answer does not change within a run, and the question is not cheap.
const std::string& monospace_match() {
  static const std::string matched = fontconfig_monospace();
  return matched;
}

}  // namespace

std::vector<std::string> font_find_candidates() {
  // All of them, found or not: a font.ttf put in place later in the run still counts.
  std::vector<std::string> paths = app_read_paths("font.ttf");
  const std::string& matched = monospace_match();
  if (!matched.empty()) paths.push_back(matched);
  paths.push_back(kDejaVuMono);
  paths.push_back(kLiberationMono);
  return paths;
}

std::string font_search_text() {
  const std::string& matched = monospace_match();
  return font_own_places() + ", fontconfig's match for \"monospace\" (" +
         (matched.empty() ? std::string("none") : matched) + "), " + kDejaVuMono + ", " +
         kLiberationMono;
}
