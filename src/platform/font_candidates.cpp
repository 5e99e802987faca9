/*
 * Keeps the first font search result for the whole run and words the font.ttf folders for a
 * message.
 */
#include "platform/app_folders.h"
#include "platform/font_files.h"

const std::vector<std::string>& font_candidates() {
  static const std::vector<std::string> paths = font_find_candidates();
  return paths;
}

std::string font_own_places() {
  std::string text;
  for (const std::string& dir : app_folders().read_dirs) {
    // An empty entry would be invisible in the message, so it is spelled out.
    text += (text.empty() ? "" : " or ") + (dir.empty() ? std::string("the working directory") : dir);
  }
  return "font.ttf in " + (text.empty() ? std::string("no folder") : text);
}
