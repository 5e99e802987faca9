#pragma once
#include <string>
#include <vector>

// The font files the window tries, best first: font.ttf (in the working folder and beside
// the executable), then the system's monospaced faces. The list does not change within a
// run and is worked out once.
const std::vector<std::string>& font_candidates();
