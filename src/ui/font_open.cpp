/*
 * Tries the candidate paths in order and returns the first font that opens, or null.
 */
#include <SDL_ttf.h>

#include <string>

#include "platform/font_files.h"
#include "ui/kit.h"

TTF_Font* font_open(int point_size) {
  for (const std::string& path : font_candidates()) {
    if (TTF_Font* font = TTF_OpenFont(path.c_str(), point_size)) return font;
  }
  return nullptr;
}
