#include "platform/font_files.h"

const std::vector<std::string>& font_candidates() {
  static const std::vector<std::string> paths = font_find_candidates();
  return paths;
}
