#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>

#include "platform/text_copy.h"
#include "ui/font_search.h"
#include "ui/kit.h"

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
// The three sizes share one face; fontconfig's answer does not change within a run.
const std::string& monospace_match() {
  static const std::string matched = fontconfig_monospace();
  return matched;
}
}  // namespace

void font_search_text(char* out, size_t size) {
  const std::string& matched = monospace_match();
  std::string text = "font.ttf in the working directory, fontconfig's match for \"monospace\" (" +
                     (matched.empty() ? std::string("none") : matched) + "), " + kDejaVuMono +
                     ", " + kLiberationMono;
  text_copy(out, size, text.c_str());
}

TTF_Font* font_open(int point_size) {
  if (TTF_Font* font = TTF_OpenFont("font.ttf", point_size)) return font;
  const std::string& matched = monospace_match();
  if (!matched.empty()) {
    if (TTF_Font* font = TTF_OpenFont(matched.c_str(), point_size)) return font;
  }
  if (TTF_Font* font = TTF_OpenFont(kDejaVuMono, point_size)) return font;
  return TTF_OpenFont(kLiberationMono, point_size);
}
